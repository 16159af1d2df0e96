// The main menu and the four screens it opens. Each screen takes no argument
// and returns to the menu, which then redraws its picture; the saved-games
// screen ends the program instead when a game is chosen.
#pragma once
#include <cstdint>

#include "formats/records.h"

namespace menu {

// The menu's state, all zero at start-up.
extern uint8_t MenuItem;     // the highlighted item, 0..6
extern uint16_t IdleCycles;  // breathing cycles since the last handled key
extern uint16_t FrameCount;  // sweep steps since start-up; wraps
extern bool BlinkOn;         // phase of the blinking colours (DAC 112..114)
extern int32_t LitFrames;    // lit steps left before DAC 115..117 go dark

// The menu loop; never returns. The last start-up step.
[[noreturn]] void MainMenu();

// The menu picture back at once, with its own palette and no fade.
void RedrawMenuPicture();

void HelpScreen();        // item 4: the thirteen help pages
void AdvertScreen();      // item 5: the five adverts
void HighScoreScreen();   // item 3: the score table
void SavedGamesScreen();  // item 1: the five saved games

// The page arrows of the help and advert screens, in colour 255 on the draw
// page: left at columns 300..304, right at 310..314, rows 190..194.
void DrawLeftArrow();
void DrawRightArrow();

// The saved games as the screen last read them, slot 1 first (unscrambled).
constexpr int kSlotCount = 5;
extern formats::SlotRecord SlotTable[kSlotCount];

// Start-up step 11: every high-score glyph slot emptied.
void ClearGlyphTable();

// Zeroes the menu's own variables (the runtime start-up).
void ResetState();

}  // namespace menu

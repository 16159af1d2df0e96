// The main menu and the four screens it opens. Each screen takes no argument
// and returns to the menu, which then redraws its picture; the saved-games
// screen ends the program instead when a game is chosen.
#pragma once

namespace menu {

// The menu loop; never returns. The last start-up step.
[[noreturn]] void MainMenu();

// The menu picture back at once, with its own palette and no fade.
void RedrawMenuPicture();

void HelpScreen();        // item 4: the thirteen help pages
void AdvertScreen();      // item 5: the five adverts
void HighScoreScreen();   // item 3: the score table
void SavedGamesScreen();  // item 1: the five saved games

// Start-up step 11: every high-score glyph slot emptied.
void ClearGlyphTable();

// Zeroes the menu's own variables (the runtime start-up).
void ResetState();

}  // namespace menu

// The score table screen (menu item 3): the five entries of ScoreTable in a
// large sprite font over "terminal.pcx".
//
// Format notes. The glyph file "top5.bbk" of bank "vorne.-0" is sprites
// (menu/sprite.h) back to back with no count and no header, slot 0 first:
// slots 0..25 the letters A..Z, 26..35 the digits 0..9, 38 the dot. The
// table has 101 slots; glyphs past the 101st are not loaded. A glyph whose
// size (4 + width x height) does not fit 16 bits, or whose header the entry
// cuts short, ends the file; a last glyph whose pixels it cuts short is
// loaded whole with the missing pixels 0.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "hardware/memory.h"
#include "settings/settings.h"

namespace menu {

constexpr size_t kGlyphSlots = 101;
constexpr size_t kDigitSlot = 26;
constexpr size_t kDotSlot = 38;
constexpr uint16_t kScoreTimeoutChecks = 65535;  // 1 ms apart: about 65.5 s

// Each slot empty ({0, 0}) or a heap block holding one glyph as stored.
extern std::array<hw::FarPointer, kGlyphSlots> GlyphTable;

// Empties every glyph slot (part of the menu's ResetState; start-up step 11
// is ClearGlyphTable in menu.h, which does the same).
void ResetScoreState();

// Fills GlyphTable from slot 0 with the glyphs of an entry of CurrentBank.
// A glyph larger than the largest free heap area is the memory stop: text
// mode, "error allocating memory:" and the name as given, exit code 255.
void LoadGlyphs(std::string_view name);
// A glyph at (x, y) on the draw page; colour 0 is transparent and pixels
// off the 320 x 200 screen are dropped.
void DrawGlyph(hw::FarPointer glyph, int32_t x, int32_t y);
// Letters (either case) touch, digits keep one pixel between them, a space
// takes 10 pixels, a dot sits 12 pixels lower and takes 4; every other
// character is skipped. An empty slot draws nothing and counts as 0 pixels
// wide.
void DrawGlyphText(uint16_t x, uint16_t y, std::string_view text);

// IntToText(value) with "0" in front up to `width` characters.
std::string PadNumber(int32_t value, int width);
// The name an entry shows and is checked by: its first NameLength
// characters, at most the field's 10.
std::string_view EntryName(const settings::ScoreEntry& entry);
// The top of entry n's row (1..5).
uint16_t ScoreRowY(int n);

// Returns once an ending key is down (the fire actions, Space, Enter, Esc)
// or after `count` checks 1 ms apart.
void WaitForKeyOrTimeout(uint16_t count);

}  // namespace menu

// The data set's fonts and glyphs, made from the console fonts: the 8x8
// font of the saved-games screen, the help pages' frames fonts and the
// high-score screen's glyph set.
#pragma once
#include <cstdint>
#include <vector>

#include "formats/frames_encode.h"
#include "psf.h"

namespace demo {

// A frame or glyph with its pixels (0 transparent), rows from the top.
struct Sprite {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> pixels;
};

// The file of `sprites` back to back (frames files and the glyph set);
// throws std::runtime_error when a sprite is malformed.
std::vector<uint8_t> SpriteFile(const std::vector<Sprite>& sprites);

// The 8x8 font file of `glyphs`.
std::vector<uint8_t> FontFile(const std::vector<formats::Glyph8x8>& glyphs);

// The colours the lettering is drawn in; each picture that shows it holds
// matching palette entries.
inline constexpr uint8_t kFontInk = 15;        // 8x8 font: ink
inline constexpr uint8_t kFontPaper = 0;       // 8x8 font: the cell around it
inline constexpr uint8_t kFramesInk = 16;      // help fonts: 16..23, top row to bottom
inline constexpr int kFramesShades = 8;
inline constexpr uint8_t kGlyphInk = 64;       // high-score glyphs: 64..79, top to bottom
inline constexpr uint8_t kGlyphShadow = 80;

// All 256 glyphs: glyph g is the console font's character 32 + g.
std::vector<formats::Glyph8x8> Font8x8(const BitFont& vga8);

// A frames font of 256 frames, frame c the character c: each printable
// character (33..126) trimmed to its inked columns, the space `space_width`
// wide, every other code a single transparent pixel. Rows first_row ..
// first_row + rows - 1 of the console font are kept.
// With `bold`, each ink pixel is doubled to the right (one column wider).
std::vector<Sprite> FramesFont(const BitFont& font, int first_row, int rows, int space_width,
                                        bool bold = false);

// The high-score glyph set: slots 0..25 A..Z, 26..35 0..9, 36 a hyphen,
// 37 a colon (never drawn), 38 the dot.
std::vector<Sprite> ScoreGlyphs(const BitFont& vga16);

}  // namespace demo

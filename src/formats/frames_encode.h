// Writing the sprite files: frames files (the help pages' fonts), the glyph
// set of the high-score screen (the same layout) and the 8x8 font.
//
// Format notes.
//
//   frames / glyphs  one record per frame, back to back, no count and no
//                    header: u16 width, u16 height (little-endian), then
//                    width x height pixel bytes, rows from the top; 0 is
//                    transparent. Frame i is character code i (frames) or
//                    slot i (glyphs).
//   8x8 font         64 bytes per glyph, no header: glyph g is character
//                    code 32 + g, rows from the top, one palette index per
//                    pixel. A full font has 256 glyphs (16384 bytes).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

struct Sprite {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> pixels;  // width x height, rows from the top
};

// The frames of `sprites` back to back. Returns an empty vector when a
// sprite's pixels are not width x height, or one frame's size (width x
// height + 4) does not fit the 16 bits a loader computes it in.
std::vector<uint8_t> EncodeFrames(std::span<const Sprite> sprites);

// One 8x8 glyph as palette indexes: 64 bytes, rows from the top.
using Glyph8x8 = std::array<uint8_t, 64>;

// The font file of `glyphs` (glyph 0 is character 32).
std::vector<uint8_t> EncodeFont8x8(std::span<const Glyph8x8> glyphs);

}  // namespace formats

// Writing the sprite files: frames files (the help pages' fonts), the glyph
// set of the high-score screen (the same layout) and the 8x8 font.
//
// Format notes.
//
//   frames / glyphs  the sprite layout of formats/sprite.h, back to back.
//   8x8 font         64 bytes per glyph, no header: glyph g is character
//                    code 32 + g, rows from the top, one palette index per
//                    pixel. A full font has 256 glyphs (16384 bytes).
//
// Contract: the encoders write into the caller's buffer and allocate
// nothing; FramesSize says how big the buffer must be.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

struct SpriteView {
  uint16_t width = 0;
  uint16_t height = 0;
  std::span<const uint8_t> pixels;  // width x height, rows from the top
};

// The size of the frames file of `sprites`, or 0 when a sprite's pixels are
// not width x height or one record (width x height + 4) does not fit the
// 16 bits a loader computes its size in.
size_t FramesSize(std::span<const SpriteView> sprites);

// Writes the frames of `sprites` back to back to the start of `out` and
// returns FramesSize; 0 (nothing written) when that is 0 or `out` is
// smaller.
size_t EncodeFrames(std::span<const SpriteView> sprites, std::span<uint8_t> out);

// One 8x8 glyph as palette indexes: 64 bytes, rows from the top.
using Glyph8x8 = std::array<uint8_t, 64>;

// Writes the font file of `glyphs` (glyph 0 is character 32) and returns
// its size, 64 bytes a glyph; 0 (nothing written) when `out` is smaller.
size_t EncodeFont8x8(std::span<const Glyph8x8> glyphs, std::span<uint8_t> out);

}  // namespace formats

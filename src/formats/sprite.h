// The sprite layout, shared by the frames files (the help pages' fonts) and
// the high-score screen's glyph set.
//
// Format notes. A sprite is a width word and a height word (16-bit
// little-endian) followed by width x height palette indexes row by row from
// the top left; colour 0 is transparent. A frames file or the glyph set is
// such sprites back to back, with no count and no header: the last ends at
// the end of the file. Sprite i is character code i (frames) or slot i
// (glyphs).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

inline constexpr size_t kSpriteHeaderBytes = 4;

struct SpriteSize {
  uint16_t width = 0;
  uint16_t height = 0;
  // Width x height, the pixel bytes after the header (65535 x 65535 at most, which 32 bits hold).
  constexpr uint32_t Area() const { return uint32_t{width} * height; }
};

constexpr SpriteSize DecodeSpriteSize(std::span<const uint8_t, kSpriteHeaderBytes> header) {
  return {uint16_t(header[0] | header[1] << 8), uint16_t(header[2] | header[3] << 8)};
}

constexpr void EncodeSpriteSize(SpriteSize size, std::span<uint8_t, kSpriteHeaderBytes> header) {
  header[0] = uint8_t(size.width);
  header[1] = uint8_t(size.width >> 8);
  header[2] = uint8_t(size.height);
  header[3] = uint8_t(size.height >> 8);
}

}  // namespace formats

#include "formats/frames_encode.h"

namespace formats {

std::vector<uint8_t> EncodeFrames(std::span<const Sprite> sprites) {
  std::vector<uint8_t> out;
  for (const Sprite& sprite : sprites) {
    const uint32_t area = uint32_t{sprite.width} * sprite.height;
    if (sprite.pixels.size() != area || area + 4 > 0xFFFF) return {};
    out.push_back(static_cast<uint8_t>(sprite.width));
    out.push_back(static_cast<uint8_t>(sprite.width >> 8));
    out.push_back(static_cast<uint8_t>(sprite.height));
    out.push_back(static_cast<uint8_t>(sprite.height >> 8));
    out.insert(out.end(), sprite.pixels.begin(), sprite.pixels.end());
  }
  return out;
}

std::vector<uint8_t> EncodeFont8x8(std::span<const Glyph8x8> glyphs) {
  std::vector<uint8_t> out;
  out.reserve(glyphs.size() * 64);
  for (const Glyph8x8& glyph : glyphs) out.insert(out.end(), glyph.begin(), glyph.end());
  return out;
}

}  // namespace formats

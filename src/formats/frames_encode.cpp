/*
 * Packs sprites and 8 x 8 glyphs into buffers the caller supplies. EncodeFrames runs FramesSize
 * over the whole list before it writes, so a bad sprite anywhere in it leaves the buffer
 * untouched.
 */
#include "formats/frames_encode.h"

#include <algorithm>

#include "formats/sprite.h"

namespace formats {

size_t FramesSize(std::span<const SpriteView> sprites) {
  size_t size = 0;
  for (const SpriteView& sprite : sprites) {
    const uint32_t area = SpriteSize{sprite.width, sprite.height}.Area();
    // The largest area that passes is 65531 pixels; 256 x 256 is refused.
    if (sprite.pixels.size() != area || area + kSpriteHeaderBytes > 0xFFFF) return 0;
    size += kSpriteHeaderBytes + area;
  }
  return size;
}

size_t EncodeFrames(std::span<const SpriteView> sprites, std::span<uint8_t> out) {
  const size_t size = FramesSize(sprites);
  if (size == 0 || out.size() < size) return 0;
  size_t at = 0;
  for (const SpriteView& sprite : sprites) {
    EncodeSpriteSize({sprite.width, sprite.height}, out.subspan(at).first<kSpriteHeaderBytes>());
    at += kSpriteHeaderBytes;
    // std::copy returns the end of what it wrote, which becomes the next header's offset.
    at = size_t(std::copy(sprite.pixels.begin(), sprite.pixels.end(), out.begin() + ptrdiff_t(at)) - out.begin());
  }
  return size;
}

size_t EncodeFont8x8(std::span<const Glyph8x8> glyphs, std::span<uint8_t> out) {
  if (out.size() < glyphs.size() * 64) return 0;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    std::copy(glyphs[g].begin(), glyphs[g].end(), out.begin() + ptrdiff_t(g * 64));
  }
  return glyphs.size() * 64;
}

}  // namespace formats

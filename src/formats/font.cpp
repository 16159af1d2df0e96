/*
 * Draws 8 x 8 text into the screen buffer and finds the frames in an entry. StoredFrameBytes gives
 * a record's size to both FrameBlockSize and GlyphSize, which differ only in the largest size they
 * accept. SplitFrames steps through an entry with FrameBlockSize and records where each frame
 * lies, copying no pixels.
 */
#include "formats/font.h"

#include <algorithm>

namespace formats::font {

void DrawGlyphs(std::span<uint8_t, kScreenBytes> screen, std::span<const uint8_t> font, uint32_t x, uint32_t y,
                std::string_view text, bool transparent) {
  for (size_t k = 0; k < text.size(); ++k) {
    uint32_t glyph = GlyphIndex(text[k]);
    uint32_t left = x + 8 * uint32_t(k);
    if (left >= kScreenWidth) break;
    // Codes below 32 wrap to the top of the font: code 31 is glyph 255, which needs all 16384
    // bytes, while a space needs only the first 64.
    if ((glyph + 1) * kGlyphBytes > font.size()) continue;
    const uint8_t* pixels = font.data() + glyph * kGlyphBytes;
    for (uint32_t r = 0; r < 8 && y + r < kScreenHeight; ++r) {
      for (uint32_t j = 0; j < 8 && left + j < kScreenWidth; ++j) {
        uint8_t v = pixels[8 * r + j];
        if (transparent && v == 0) continue;
        screen[(y + r) * kScreenWidth + left + j] = v;
      }
    }
  }
}

uint32_t StoredFrameBytes(std::span<const uint8_t, kFrameHeaderBytes> header) {
  return DecodeSpriteSize(header).Area() + kFrameHeaderBytes;
}

std::optional<uint16_t> FrameBlockSize(std::span<const uint8_t, kFrameHeaderBytes> header) {
  uint32_t size = StoredFrameBytes(header);
  if (size > kMaxBlockBytes) return std::nullopt;
  return uint16_t(size);
}

std::optional<uint16_t> GlyphSize(std::span<const uint8_t, kFrameHeaderBytes> header) {
  uint32_t size = StoredFrameBytes(header);
  if (size > 0xFFFF) return std::nullopt;
  return uint16_t(size);
}

size_t SplitFrames(std::span<const uint8_t> entry, std::span<FrameSpan> out) {
  const size_t limit = std::min(out.size(), kMaxFrames);
  size_t count = 0;
  size_t pos = 0;
  while (count < limit && entry.size() - pos >= kFrameHeaderBytes) {
    auto size = FrameBlockSize(entry.subspan(pos).first<kFrameHeaderBytes>());
    if (!size) break;
    FrameSpan& frame = out[count++];
    frame.offset = pos;
    frame.block_size = *size;
    frame.stored = uint32_t(std::min<size_t>(*size, entry.size() - pos));
    // Stepping by the clamped size keeps pos within the entry, so the subtraction in the loop
    // condition cannot wrap.
    pos += frame.stored;
  }
  return count;
}

}  // namespace formats::font

// Fonts and frames files on arbitrary bytes: DrawText's glyph drawing never
// reads outside the font or writes outside the screen, and the frames table
// never describes bytes outside the entry or a block larger than one heap block holds.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "formats/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: mode; bytes 1-4: x, y (0..511); byte 5: text length; then the
  // text, then the font (also read as a frames entry).
  if (size < 6) return 0;
  bool transparent = data[0] & 1;
  uint32_t x = data[1] | (data[2] & 1) << 8;
  uint32_t y = data[3] | (data[4] & 1) << 8;
  size_t length = std::min<size_t>(data[5], size - 6);
  std::string_view text(reinterpret_cast<const char*>(data + 6), length);
  std::span<const uint8_t> font(data + 6 + length, size - 6 - length);

  auto screen = std::make_unique<std::array<uint8_t, formats::kScreenBytes>>();
  screen->fill(0xEE);
  formats::font::DrawGlyphs(*screen, font, x, y, text, transparent);
  // Nothing above or left of the text's first row and column changes.
  for (uint32_t i = 0; i < formats::kScreenBytes; ++i)
    if ((i % 320 < x || i / 320 < y) && (*screen)[i] != 0xEE) std::abort();

  size_t end = 0;
  std::array<formats::font::FrameSpan, formats::font::kMaxFrames + 1> table;
  size_t count = formats::font::SplitFrames(font, table);
  if (count > formats::font::kMaxFrames) std::abort();
  for (size_t i = 0; i < count; ++i) {
    const auto& f = table[i];
    if (f.offset != end || f.stored > f.block_size || f.block_size > formats::font::kMaxBlockBytes ||
        f.block_size < 4)
      std::abort();
    if (f.offset + f.stored > font.size()) std::abort();
    end = f.offset + f.stored;
  }
  return 0;
}

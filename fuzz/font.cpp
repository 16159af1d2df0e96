// The 8 x 8 font on arbitrary bytes: DrawText's glyph drawing never reads
// outside the font or writes outside the screen, and changes nothing above
// or left of the text. (The frames table has the frames target.)
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "formats/font.h"
#include "screen_check.h"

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
  if (!fuzz::UnchangedAboveAndLeft(*screen, x, y, 0xEE)) std::abort();
  return 0;
}

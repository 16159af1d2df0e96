// The PCX decoder on arbitrary entries: the two decodes and the palette never
// read outside the entry or write outside the screen (the sanitizers watch),
// and the screen outside a ShowPictureAt picture's rectangle stays as it was.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "formats/pcx.h"
#include "screen_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first four bytes place the ShowPictureAt picture; the rest is the
  // entry.
  if (size < 4) return 0;
  uint16_t x = uint16_t(data[0] | (data[1] & 1) << 8);  // 0..511
  uint16_t y = uint16_t(data[2] | (data[3] & 1) << 8);
  std::span<const uint8_t> entry(data + 4, size - 4);

  // Exactly sized buffers, so that a write past the screen is an overflow.
  auto screen = std::make_unique<std::array<uint8_t, formats::kScreenBytes>>();
  formats::pcx::DecodePicture(entry, *screen);
  formats::pcx::PaletteOf(entry);

  screen->fill(0xEE);
  formats::pcx::DecodePictureAt(entry, *screen, x, y);
  if (!fuzz::UnchangedAboveAndLeft(*screen, x, y, 0xEE)) std::abort();
  return 0;
}

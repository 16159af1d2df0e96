#include "formats/pcx_encode.h"

#include <algorithm>

namespace formats {
namespace {

void PutWord(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::vector<uint8_t> EncodePcx(const IndexedPicture& picture) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != size_t{picture.width} * picture.height || picture.palette.size() != 768 ||
      std::any_of(picture.palette.begin(), picture.palette.end(), [](uint8_t v) { return v > 63; })) {
    return {};
  }
  std::vector<uint8_t> out(128, 0);
  out[0] = 0x0A;  // identification
  out[1] = 5;     // version 3.0: a 256-colour palette follows the pixels
  out[2] = 1;     // run-length coding
  out[3] = 8;     // bits per pixel
  PutWord(out, 8, static_cast<uint16_t>(picture.width - 1));
  PutWord(out, 10, static_cast<uint16_t>(picture.height - 1));
  PutWord(out, 12, picture.width);
  PutWord(out, 14, picture.height);
  out[65] = 1;                      // one plane
  PutWord(out, 66, picture.width);  // bytes per line
  PutWord(out, 68, 1);              // a colour palette
  for (size_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels.data() + y * picture.width;
    size_t x = 0;
    while (x < picture.width) {
      size_t run = 1;
      while (x + run < picture.width && run < 63 && row[x + run] == row[x]) ++run;
      if (run > 1 || row[x] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
      out.push_back(row[x]);
      x += run;
    }
  }
  out.push_back(0x0C);
  for (uint8_t value : picture.palette) out.push_back(static_cast<uint8_t>(value * 4));
  return out;
}

}  // namespace formats

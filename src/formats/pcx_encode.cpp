/*
 * Checks the picture first, then builds the file front to back: a zeroed header patched in place,
 * the coded rows, the marker and the palette. The patches must follow the zeros, which would
 * otherwise overwrite them. The writer goes on counting past the end of the buffer, so one test at
 * the return decides whether everything fitted.
 */
#include "formats/pcx_encode.h"

#include <algorithm>

namespace formats {
namespace {

// Appends bytes while they fit; remembers whether one did not.
class Writer {
 public:
  explicit Writer(std::span<uint8_t> out) : out_(out) {}
  void Put(uint8_t byte) {
    if (size_ < out_.size()) out_[size_] = byte;
    ++size_;
  }
  void PutWordAt(size_t at, uint16_t value) {
    if (at + 1 < out_.size()) out_[at] = uint8_t(value), out_[at + 1] = uint8_t(value >> 8);
  }
  bool Fits() const { return size_ <= out_.size(); }
  size_t size() const { return size_; }

 private:
  std::span<uint8_t> out_;
  size_t size_ = 0;
};

}  // namespace

size_t EncodePcx(const IndexedPicture& picture, std::span<uint8_t> out) {
  // The 128-byte minimum keeps the direct header writes inside out, and a zero width would wrap to
  // 65535 in Xmax.
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != size_t{picture.width} * picture.height || picture.palette.size() != 768 ||
      std::any_of(picture.palette.begin(), picture.palette.end(), [](uint8_t v) { return v > 63; }) ||
      out.size() < 128) {
    return 0;
  }
  Writer w(out);
  for (int i = 0; i < 128; ++i) w.Put(0);
  out[0] = 0x0A;  // identification
  out[1] = 5;     // version 3.0: a 256-colour palette follows the pixels
  out[2] = 1;     // run-length coding
  out[3] = 8;     // bits per pixel
  w.PutWordAt(8, static_cast<uint16_t>(picture.width - 1));
  w.PutWordAt(10, static_cast<uint16_t>(picture.height - 1));
  w.PutWordAt(12, picture.width);
  w.PutWordAt(14, picture.height);
  out[65] = 1;                        // one plane
  w.PutWordAt(66, picture.width);     // bytes per line
  w.PutWordAt(68, 1);                 // a colour palette
  for (size_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels.data() + y * picture.width;
    size_t x = 0;
    while (x < picture.width) {
      size_t run = 1;
      while (x + run < picture.width && run < 63 && row[x + run] == row[x]) ++run;
      // The low six bits hold the count, hence the limit of 63. Five pixels of 07h give C5 07, a
      // single one just 07, and a single C0h gives C1 C0, since a bare C0h would read as a count.
      if (run > 1 || row[x] >= 0xC0) w.Put(static_cast<uint8_t>(0xC0 | run));
      w.Put(row[x]);
      x += run;
    }
  }
  w.Put(0x0C);
  for (uint8_t value : picture.palette) w.Put(static_cast<uint8_t>(value * 4));
  return w.Fits() ? w.size() : 0;
}

}  // namespace formats

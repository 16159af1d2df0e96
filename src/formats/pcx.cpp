/*
 * Decodes run-length coded pictures into the screen buffer and reduces their palettes to 6 bits a
 * channel. The two public decodes turn header words into a Placement, and Decode gives it to a
 * RunLengthDecoder, then feeds that all bytes after the header. Feed keeps the row, the column and
 * a pending run between calls, while Put only clips and writes pixels.
 */
#include "formats/pcx.h"

#include <algorithm>
#include <cstring>

namespace formats::pcx {

DacPalette DacPaletteOf(std::span<const uint8_t, kPaletteBytes> stored) {
  DacPalette palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(stored[i] >> 2);
  return palette;
}

DacPalette PaletteOf(std::span<const uint8_t> entry) {
  if (entry.size() < kPaletteBytes) return DacPalette{};
  return DacPaletteOf(entry.last<kPaletteBytes>());
}

uint16_t Word(std::span<const uint8_t> bytes, size_t offset) {
  uint16_t lo = offset < bytes.size() ? bytes[offset] : 0;
  uint16_t hi = offset + 1 < bytes.size() ? bytes[offset + 1] : 0;
  return uint16_t(lo | hi << 8);
}

Placement PicturePlacement(uint16_t width, uint16_t height) {
  Placement p;
  p.columns = width;
  // Rows below the screen can neither be seen nor spill onto it.
  p.rows = std::min<uint32_t>(height, kScreenHeight);
  p.spill = width <= kScreenWidth;
  return p;
}

Placement PictureAtPlacement(uint16_t xmax, uint16_t ymax, uint16_t x, uint16_t y) {
  Placement p;
  p.x = x;
  p.y = y;
  p.columns = uint32_t(xmax) + 1;
  // With y = 190 and ymax = 49, the 50 rows become 10; testing y first keeps kScreenHeight - y
  // from wrapping.
  p.rows = y >= kScreenHeight ? 0 : std::min<uint32_t>(uint32_t(ymax) + 1, kScreenHeight - y);
  return p;
}

// A placement without rows or columns is done at once, so Feed takes no bytes.
RunLengthDecoder::RunLengthDecoder(const Placement& placement)
    : placement_(placement), done_(placement.rows == 0 || placement.columns == 0) {}

void RunLengthDecoder::Put(uint32_t count, uint8_t colour, std::span<uint8_t, kScreenBytes> screen) const {
  const uint32_t line = (placement_.y + row_) * kScreenWidth;
  const uint32_t first = placement_.x + column_;
  uint32_t last;
  if (placement_.spill) {
    // At row 0, column 318, a run of 5 fills offsets 318 to 322, three of them in the next screen
    // row.
    last = std::min<uint32_t>(line + first + count, kScreenBytes);
    if (line + first < last) std::memset(screen.data() + line + first, colour, last - line - first);
    return;
  }
  if (first >= kScreenWidth) return;
  last = std::min<uint32_t>(first + count, kScreenWidth);
  if (first < last) std::memset(screen.data() + line + first, colour, last - first);
}

size_t RunLengthDecoder::Feed(std::span<const uint8_t> data, std::span<uint8_t, kScreenBytes> screen) {
  size_t i = 0;
  while (!done_ && i < data.size()) {
    uint8_t code = data[i++];
    uint32_t count = 1;
    uint8_t colour = code;
    // The pending run is tested first, since its colour byte may itself have both top bits set and
    // must not be taken for another run code.
    if (run_pending_) {
      run_pending_ = false;
      count = run_count_;
    } else if ((code & 0xC0) == 0xC0) {
      run_pending_ = true;
      run_count_ = code & 0x3F;
      continue;
    }
    Put(count, colour, screen);
    column_ += count;
    // The overshoot is not carried over: with 10 columns, a run of 5 from column 8 reaches 13 and
    // the next row still starts at 0.
    if (column_ >= placement_.columns) {
      column_ = 0;
      if (++row_ >= placement_.rows) done_ = true;
    }
  }
  return i;
}

namespace {

Status Decode(std::span<const uint8_t> entry, const Placement& placement, std::span<uint8_t, kScreenBytes> screen) {
  if (entry.size() < kPixelDataOffset) return Status::kShortHeader;
  RunLengthDecoder decoder(placement);
  decoder.Feed(entry.subspan(kPixelDataOffset), screen);
  return decoder.Done() ? Status::kComplete : Status::kTruncated;
}

}  // namespace

Status DecodePicture(std::span<const uint8_t> entry, std::span<uint8_t, kScreenBytes> screen) {
  return Decode(entry, PicturePlacement(Word(entry, kSizeOffset), Word(entry, kSizeOffset + 2)), screen);
}

Status DecodePictureAt(std::span<const uint8_t> entry, std::span<uint8_t, kScreenBytes> screen, uint16_t x,
                       uint16_t y) {
  return Decode(entry, PictureAtPlacement(Word(entry, kWindowOffset), Word(entry, kWindowOffset + 2), x, y),
                screen);
}

}  // namespace formats::pcx

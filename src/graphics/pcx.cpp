#include "graphics/pcx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bank/bank.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"

namespace graphics::pcx {

namespace {

uint16_t Word(std::span<const uint8_t> entry, size_t offset) {
  uint16_t lo = offset < entry.size() ? entry[offset] : 0;
  uint16_t hi = offset + 1 < entry.size() ? entry[offset + 1] : 0;
  return uint16_t(lo | hi << 8);
}

// Decodes `rows` rows of `columns` columns each; put(row, column, count,
// colour) draws count pixels from (row, column) on. Returns how the data
// lasted.
template <typename Put>
Status Decode(std::span<const uint8_t> entry, uint32_t rows, uint32_t columns, Put put) {
  if (entry.size() < kPixelDataOffset) return Status::kShortHeader;
  size_t pos = kPixelDataOffset;
  for (uint32_t row = 0; row < rows; ++row) {
    uint32_t column = 0;
    while (column < columns) {
      if (pos >= entry.size()) return Status::kTruncated;
      uint8_t code = entry[pos++];
      uint32_t count = 1;
      uint8_t colour = code;
      if ((code & 0xC0) == 0xC0) {
        if (pos >= entry.size()) return Status::kTruncated;
        count = code & 0x3F;
        colour = entry[pos++];
      }
      put(row, column, count, colour);
      column += count;
    }
  }
  return Status::kComplete;
}

}  // namespace

Palette PaletteOf(std::span<const uint8_t> entry) {
  Palette palette{};
  if (entry.size() < palette.size()) return palette;
  const uint8_t* source = entry.data() + entry.size() - palette.size();
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(source[i] >> 2);
  return palette;
}

Status DecodePicture(std::span<const uint8_t> entry, std::span<uint8_t, kScreenBytes> screen) {
  uint32_t width = Word(entry, 12);
  // Rows below the screen can neither be seen nor spill onto it.
  uint32_t height = std::min<uint32_t>(Word(entry, 14), kScreenHeight);
  uint32_t column_limit = width <= kScreenWidth ? UINT32_MAX : kScreenWidth;
  return Decode(entry, height, width, [&](uint32_t row, uint32_t column, uint32_t count, uint8_t colour) {
    uint32_t end = std::min(column + count, column_limit);
    if (column >= end) return;
    uint32_t first = row * kScreenWidth + column;
    uint32_t last = std::min(row * kScreenWidth + end, kScreenBytes);
    if (first < last) std::memset(screen.data() + first, colour, last - first);
  });
}

Status DecodePictureAt(std::span<const uint8_t> entry, std::span<uint8_t, kScreenBytes> screen, uint16_t x,
                       uint16_t y) {
  uint32_t columns = uint32_t(Word(entry, 8)) + 1;
  uint32_t rows = uint32_t(Word(entry, 10)) + 1;
  if (y >= kScreenHeight) return entry.size() < kPixelDataOffset ? Status::kShortHeader : Status::kComplete;
  rows = std::min<uint32_t>(rows, kScreenHeight - y);
  return Decode(entry, rows, columns, [&](uint32_t row, uint32_t column, uint32_t count, uint8_t colour) {
    uint32_t first = uint32_t(x) + column;
    uint32_t last = std::min<uint32_t>(first + count, kScreenWidth);
    if (first >= last) return;
    std::memset(screen.data() + (y + row) * kScreenWidth + first, colour, last - first);
  });
}

}  // namespace graphics::pcx

namespace graphics {

namespace {

// The whole open entry, read the way the pictures are read: 2048 bytes at a
// time.
std::vector<uint8_t> ReadWholeEntry() {
  std::vector<uint8_t> bytes;
  int32_t size = bank::EntrySize > 0 ? bank::EntrySize : 0;
  bytes.resize(size_t(size));
  bank::SeekBank(0);
  size_t done = 0;
  while (done < bytes.size()) {
    uint16_t want = uint16_t(std::min<size_t>(2048, bytes.size() - done));
    uint16_t got = bank::ReadBank(bytes.data() + done, want);
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

std::span<uint8_t, kScreenBytes> Screen() {
  return std::span<uint8_t, kScreenBytes>(hw::RealPointer(hw::kGraphicsSegment, 0), kScreenBytes);
}

}  // namespace

void ShowPicture(std::string_view name) {
  SelectDrawPage(0);
  std::memset(Screen().data(), 0, kScreenBytes);
  SelectShowPage(0);
  bank::OpenBankEntry(name);
  std::vector<uint8_t> entry = ReadWholeEntry();
  PicturePalette = pcx::PaletteOf(entry);
  CurrentPalette = PicturePalette;
  // The DAC gets the palette (grey when grey scale is on) before any pixel
  // is drawn.
  ApplyPalette();
  // A damaged picture is drawn as far as its bytes go; the menu goes on.
  pcx::DecodePicture(entry, Screen());
  bank::CloseBankEntry();
}

void ShowPictureAt(uint16_t x, uint16_t y, std::string_view name) {
  bank::OpenBankEntry(name);
  std::vector<uint8_t> entry = ReadWholeEntry();
  pcx::DecodePictureAt(entry, Screen(), x, y);
  bank::CloseBankEntry();
}

}  // namespace graphics

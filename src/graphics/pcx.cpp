// ShowPicture and ShowPictureAt: a picture entry read through the bank in
// the program's own order and decoded by formats/pcx straight onto the
// screen.
#include <array>
#include <cstring>

#include "bank/bank.h"
#include "formats/pcx.h"
#include "graphics/graphics.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"

namespace graphics {

namespace {

namespace pcx = formats::pcx;

std::span<uint8_t, kScreenBytes> Screen() {
  return std::span<uint8_t, kScreenBytes>(hw::RealPointer(hw::kGraphicsSegment, 0), kScreenBytes);
}

// Two header words read in turn from the current position; a word the entry
// does not hold reads as 0.
std::array<uint16_t, 2> ReadWords() {
  std::array<uint16_t, 2> words{};
  for (uint16_t& word : words) {
    uint8_t bytes[2] = {0, 0};
    bank::ReadBank(bytes, 2);
    word = uint16_t(bytes[0] | bytes[1] << 8);
  }
  return words;
}

// The pixel data from offset 128 through a buffer of 2048 bytes, refilled
// whenever it is used up, until the last row is done. A refill that brings
// nothing means the data ended early: the picture stops there, where the
// DOS decoder would have drawn its buffer's stale bytes again.
void DecodePixels(const pcx::Placement& placement) {
  bank::SeekBank(pcx::kPixelDataOffset);
  pcx::RunLengthDecoder decoder(placement);
  std::array<uint8_t, pcx::kRefillBytes> buffer;
  while (!decoder.Done()) {
    uint16_t got = bank::ReadBank(buffer.data(), uint16_t(buffer.size()));
    if (got == 0) break;
    decoder.Feed(std::span<const uint8_t>(buffer.data(), got), Screen());
  }
}

}  // namespace

void ShowPicture(std::string_view name) {
  SelectDrawPage(0);
  std::memset(Screen().data(), 0, kScreenBytes);
  SelectShowPage(0);
  bank::OpenBankEntry(name);
  // The palette is the entry's last 768 bytes. An entry too short to hold
  // one gives a black palette, never bytes from its start.
  std::array<uint8_t, pcx::kPaletteBytes> stored{};
  if (bank::EntrySize >= int32_t(pcx::kPaletteBytes)) {
    bank::SeekBank(bank::EntrySize - int32_t(pcx::kPaletteBytes));
    bank::ReadBank(stored.data(), uint16_t(stored.size()));
  }
  PicturePalette = pcx::DacPaletteOf(stored);
  CurrentPalette = PicturePalette;
  // The DAC gets the palette (grey when grey scale is on) before any pixel
  // is drawn.
  ApplyPalette();
  bank::SeekBank(pcx::kSizeOffset);
  auto [width, height] = ReadWords();
  // A damaged picture is drawn as far as its bytes go; the menu goes on.
  DecodePixels(pcx::PicturePlacement(width, height));
  bank::CloseBankEntry();
}

void ShowPictureAt(uint16_t x, uint16_t y, std::string_view name) {
  bank::OpenBankEntry(name);
  bank::SeekBank(pcx::kWindowOffset);
  auto [xmax, ymax] = ReadWords();
  DecodePixels(pcx::PictureAtPlacement(xmax, ymax, x, y));
  bank::CloseBankEntry();
}

}  // namespace graphics

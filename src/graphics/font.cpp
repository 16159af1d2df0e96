// LoadFont, LoadFrames and DrawText: the font and frames entries read
// through the bank straight into their blocks, the glyphs drawn by
// formats/font.
#include <cstring>

#include "bank/bank.h"
#include "bank/fatal.h"
#include "formats/font.h"
#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/dos.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"

namespace graphics {

uint16_t FontHandle = 0;
uint16_t FontSize = 0;
std::array<uint16_t, 256> FrameHandles{};

namespace {

namespace font = formats::font;

std::span<uint8_t, kScreenBytes> Screen() {
  return std::span<uint8_t, kScreenBytes>(hw::RealPointer(hw::kGraphicsSegment, 0), kScreenBytes);
}

[[noreturn]] void FramesMemoryStop() {
  hw::SetVideoMode(0x03);
  hw::dos::WriteConsole("error allocating memory for frames\r\n");
  frame::EndProgram(frame::kExitFatal);
}

}  // namespace

void LoadFont(std::string_view name) {
  bank::OpenBankEntry(name);
  int32_t size = bank::EntrySize > 0 ? bank::EntrySize : 0;
  if (hw::HeapLargestFree() < uint32_t(size)) bank::FatalError("Not enough memory to load font file.");
  // A block's size is 16-bit: a larger font cannot be held.
  if (size > int32_t(font::kMaxBlockBytes)) frame::OutOfMemoryStop();
  if (!bank::AllocBlock(FontHandle, uint16_t(size))) frame::OutOfMemoryStop();
  uint16_t got = size ? bank::ReadBank(hw::RealPointer(FontHandle, 0), uint16_t(size)) : 0;
  // A short read leaves the rest of the block as zeros, not as stale heap.
  if (got < size) std::memset(hw::RealPointer(FontHandle, got), 0, size_t(size - got));
  FontSize = uint16_t(size);
  bank::CloseBankEntry();
}

void LoadFrames(std::string_view name) {
  // Blocks of earlier frames are not given back here: the callers release
  // the heap to a checkpoint before loading another frames file.
  FrameHandles.fill(0);
  bank::OpenBankEntry(name);
  for (size_t i = 0; i < font::kMaxFrames && !bank::BankEnd; ++i) {
    // The frame's width and height, then back to its start: the block holds
    // the four header bytes and the pixels as stored.
    uint8_t header[font::kFrameHeaderBytes];
    if (bank::ReadBank(header, sizeof header) < sizeof header) break;  // a header cut short
    bank::SkipBank(-int16_t(sizeof header));
    auto size = font::FrameBlockSize(header);
    if (!size) break;  // a frame no block can hold ends the table
    if (!bank::AllocBlock(FrameHandles[i], *size)) FramesMemoryStop();
    uint8_t* block = hw::RealPointer(FrameHandles[i], 0);
    uint16_t got = bank::ReadBank(block, *size);
    // A frame cut short by the entry's end is the last; its missing pixels
    // are 0, not stale heap.
    std::memset(block + got, 0, size_t(*size - got));
  }
  bank::CloseBankEntry();
}

void DrawText(uint16_t x, uint16_t y, std::string_view text, uint8_t mode) {
  std::span<const uint8_t> glyphs;
  if (FontHandle) glyphs = std::span<const uint8_t>(hw::RealPointer(FontHandle, 0), FontSize);
  font::DrawGlyphs(Screen(), glyphs, x, y, text, mode == 1);
}

}  // namespace graphics

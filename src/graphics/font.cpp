#include "graphics/font.h"

#include <algorithm>
#include <cstring>

#include "bank/bank.h"
#include "bank/fatal.h"
#include "frame/frame.h"
#include "hardware/dos.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"

namespace graphics {

uint16_t FontHandle = 0;
uint16_t FontSize = 0;
std::array<uint16_t, 256> FrameHandles{};

}  // namespace graphics

namespace graphics::font {

void DrawGlyphs(std::span<uint8_t, kScreenBytes> screen, std::span<const uint8_t> font, uint32_t x, uint32_t y,
                std::string_view text, bool transparent) {
  for (size_t k = 0; k < text.size(); ++k) {
    uint32_t glyph = uint8_t(uint8_t(text[k]) - 32);
    uint32_t left = x + 8 * uint32_t(k);
    if (left >= kScreenWidth) break;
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

std::vector<FrameSpan> SplitFrames(std::span<const uint8_t> entry) {
  std::vector<FrameSpan> frames;
  size_t pos = 0;
  while (frames.size() < kMaxFrames && entry.size() - pos >= 4) {
    uint32_t width = entry[pos] | entry[pos + 1] << 8;
    uint32_t height = entry[pos + 2] | entry[pos + 3] << 8;
    uint64_t size = uint64_t(width) * height + 4;
    if (size > 0xFFFF) break;
    FrameSpan frame;
    frame.offset = pos;
    frame.block_size = uint32_t(size);
    frame.stored = uint32_t(std::min<uint64_t>(size, entry.size() - pos));
    frames.push_back(frame);
    pos += frame.stored;
  }
  return frames;
}

}  // namespace graphics::font

namespace graphics {

namespace {

std::span<uint8_t, kScreenBytes> Screen() {
  return std::span<uint8_t, kScreenBytes>(hw::RealPointer(hw::kGraphicsSegment, 0), kScreenBytes);
}

}  // namespace

void LoadFont(std::string_view name) {
  bank::OpenBankEntry(name);
  int32_t size = bank::EntrySize > 0 ? bank::EntrySize : 0;
  if (hw::HeapLargestFree() < uint32_t(size)) bank::FatalError("Not enough memory to load font file.");
  // A block's size is 16-bit: a larger font cannot be held.
  if (size > 0xFFFF - 16) frame::OutOfMemoryStop();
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
  std::vector<uint8_t> entry(size_t(bank::EntrySize > 0 ? bank::EntrySize : 0));
  size_t done = 0;
  while (done < entry.size()) {
    uint16_t got = bank::ReadBank(entry.data() + done, uint16_t(std::min<size_t>(0x8000, entry.size() - done)));
    if (got == 0) break;
    done += got;
  }
  entry.resize(done);
  std::vector<font::FrameSpan> frames = font::SplitFrames(entry);
  for (size_t i = 0; i < frames.size(); ++i) {
    const font::FrameSpan& f = frames[i];
    if (!bank::AllocBlock(FrameHandles[i], uint16_t(f.block_size))) {
      hw::SetVideoMode(0x03);
      hw::dos::WriteConsole("error allocating memory for frames\r\n");
      frame::EndProgram(frame::kExitFatal);
    }
    uint8_t* block = hw::RealPointer(FrameHandles[i], 0);
    std::memcpy(block, entry.data() + f.offset, f.stored);
    std::memset(block + f.stored, 0, f.block_size - f.stored);
  }
  bank::CloseBankEntry();
}

void DrawText(uint16_t x, uint16_t y, std::string_view text, uint8_t mode) {
  std::span<const uint8_t> font;
  if (FontHandle) font = std::span<const uint8_t>(hw::RealPointer(FontHandle, 0), FontSize);
  font::DrawGlyphs(Screen(), font, x, y, text, mode == 1);
}

}  // namespace graphics

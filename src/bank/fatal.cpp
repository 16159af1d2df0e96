#include "bank/fatal.h"

#include <string>

#include "frame/frame.h"
#include "hardware/dos.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"

namespace bank {

void Abort(uint8_t code, std::string_view message) {
  hw::SetVideoMode(0x03);
  hw::dos::WriteConsole("\r\n\r\n\r\n\r\n\r\n");
  std::string text = "Aborted: (" + frame::IntToText(code) + ") " + std::string(message);
  if (text.size() > 255) text.resize(255);
  // Straight into the text memory from row 2, column 2. Nothing stops at the
  // row's end: a long text runs on into the following rows.
  for (size_t i = 1; i <= text.size(); ++i) {
    uint16_t offset = uint16_t(2 * 160 + (1 + i) * 2);
    hw::PokeByte(hw::kTextSegment, offset, uint8_t(text[i - 1]));
    hw::PokeByte(hw::kTextSegment, uint16_t(offset + 1), 0x0F);
  }
  frame::EndProgram(code);
}

void FatalError(std::string_view message) {
  hw::SetVideoMode(0x03);
  std::string text = "Fatal Error : " + std::string(message);
  if (text.size() > 255) text.resize(255);
  hw::dos::WriteConsole(text);
  frame::EndProgram(frame::kExitFatal);
}

namespace {

uint16_t MakeBlock(uint32_t allocation_size) {
  hw::FarPointer p = frame::GetMem(allocation_size);
  // The data starts at the first 16-byte boundary strictly above the
  // allocation's start; the heap's 8-byte alignment keeps header bytes
  // 10..15 inside the allocation.
  uint16_t handle = uint16_t(hw::PhysicalAddress(p) / 16 + 1);
  uint16_t header = uint16_t(handle - 1);
  hw::PokeWord(header, 10, p.offset);
  hw::PokeWord(header, 12, p.segment);
  hw::PokeWord(header, 14, uint16_t(allocation_size));
  return handle;
}

}  // namespace

uint16_t AllocParagraphs(uint16_t paragraphs) {
  uint32_t size = (uint32_t(paragraphs) + 1) * 16;
  if (size > 0xFFFF) frame::OutOfMemoryStop();
  return MakeBlock(size);
}

bool AllocBlock(uint16_t& handle, uint16_t size) {
  if (size > hw::HeapTotalFree()) return false;
  uint32_t allocation = uint32_t(size) + 16;
  if (allocation > 0xFFFF) frame::OutOfMemoryStop();
  handle = MakeBlock(allocation);
  return true;
}

void FreeBlock(uint16_t handle) {
  uint16_t header = uint16_t(handle - 1);
  hw::FarPointer allocation{hw::PeekWord(header, 10), hw::PeekWord(header, 12)};
  frame::FreeMem(allocation, BlockAllocationSize(handle));
}

uint16_t BlockAllocationSize(uint16_t handle) { return hw::PeekWord(uint16_t(handle - 1), 14); }

}  // namespace bank

// The hardware layer's real-mode memory and the program heap in it.
#include "hardware/memory.h"
#include "machine/machine.h"

namespace {
machine::Machine& M() { return machine::Machine::Current(); }
}  // namespace

namespace hw {

uint32_t PhysicalAddress(FarPointer p) { return PhysicalAddress(p.segment, p.offset); }
// Addresses past the end of memory wrap round to its start. The mask does this correctly as long
// as kMemorySize is a power of two.
uint8_t* Physical(uint32_t address) { return M().memory() + (address & (kMemorySize - 1)); }

uint8_t PeekByte(uint16_t segment, uint16_t offset) { return *RealPointer(segment, offset); }
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  // Low byte first. The cast wraps the offset within the segment, so a word at offset FFFFh takes
  // its high byte from offset 0.
  return uint16_t(PeekByte(segment, offset) | PeekByte(segment, uint16_t(offset + 1)) << 8);
}
uint32_t PeekDword(uint16_t segment, uint16_t offset) {
  // Widened before the shift, as a word of 8000h or more would otherwise reach the sign bit of an
  // int.
  return PeekWord(segment, offset) | uint32_t(PeekWord(segment, uint16_t(offset + 2))) << 16;
}
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) { *RealPointer(segment, offset) = value; }
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  PokeByte(segment, offset, uint8_t(value));
  PokeByte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}
void PokeDword(uint16_t segment, uint16_t offset, uint32_t value) {
  PokeWord(segment, offset, uint16_t(value));
  PokeWord(segment, uint16_t(offset + 2), uint16_t(value >> 16));
}

// Gives the pair with the smallest offset, 0 to 15: 12348h becomes segment 1234h, offset 8.
static FarPointer Normalise(uint32_t address) { return FarPointer{uint16_t(address & 15), uint16_t(address >> 4)}; }

std::optional<FarPointer> HeapAllocate(uint32_t size_bytes) {
  auto address = M().heap.Allocate(size_bytes);
  if (!address) return std::nullopt;
  return Normalise(*address);
}
// The heap knows blocks by linear address, so another segment and offset pair for the same byte
// frees the same block. An address where no block starts is ignored.
void HeapFree(FarPointer block, uint32_t size_bytes) { M().heap.Free(PhysicalAddress(block), size_bytes); }
FarPointer HeapMark() { return Normalise(M().heap.Mark()); }
void HeapRelease(FarPointer mark) { M().heap.Release(PhysicalAddress(mark)); }
uint32_t HeapLargestFree() { return M().heap.LargestFree(); }
uint32_t HeapTotalFree() { return M().heap.TotalFree(); }

}  // namespace hw

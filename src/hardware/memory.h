// Real-mode memory (1 MB) and the program heap that lives in it.
#pragma once
#include <cstdint>
#include <optional>

namespace hw {

struct FarPointer {
  uint16_t offset = 0;
  uint16_t segment = 0;
  friend bool operator==(const FarPointer&, const FarPointer&) = default;
};

constexpr uint32_t kMemorySize = 1u << 20;

uint32_t PhysicalAddress(FarPointer p);
inline uint32_t PhysicalAddress(uint16_t segment, uint16_t offset) {
  return (uint32_t(segment) * 16 + offset) & (kMemorySize - 1);
}
// A pointer into real-mode memory. The caller keeps within the 1 MB.
uint8_t* Physical(uint32_t address);
inline uint8_t* RealPointer(uint16_t segment, uint16_t offset) {
  return Physical(PhysicalAddress(segment, offset));
}

uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
uint32_t PeekDword(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
void PokeDword(uint16_t segment, uint16_t offset, uint32_t value);

// The heap: 8-byte granules, first fit at the lowest free address, free
// neighbours merged. A returned pointer is normalised (offset 0..15) and is
// 8-byte aligned. Requests of 0 bytes, or more than the heap can give, fail.
std::optional<FarPointer> HeapAllocate(uint32_t size_bytes);
void HeapFree(FarPointer block, uint32_t size_bytes);
// The heap's top: the end of the highest allocated block.
FarPointer HeapMark();
// Frees every block at or above the mark; free areas below it stay free and
// blocks below it stay allocated.
void HeapRelease(FarPointer mark);
uint32_t HeapLargestFree();  // MaxAvail
uint32_t HeapTotalFree();    // MemAvail

}  // namespace hw

// The program heap in conventional memory.
//
// 8-byte granules; an allocation takes the lowest free address where it
// fits (first fit); freeing merges with free neighbours. Mark gives the heap
// top (the end of the highest allocated block); Release frees every block at
// or above a mark and keeps the free areas and blocks below it, as the
// runtime's Mark/Release do.
//
// The free areas are kept beside the blocks, so an allocation looks at the
// free areas only (a sprite set's frames, allocated one after another at the
// top, no longer walk every block below), and the free total is kept as it
// changes.
#pragma once
#include <cstdint>
#include <map>
#include <optional>

namespace machine {

class Heap {
 public:
  static constexpr uint32_t kGranule = 8;

  void Reset(uint32_t start, uint32_t end);

  std::optional<uint32_t> Allocate(uint32_t size_bytes);
  void Free(uint32_t address, uint32_t size_bytes);
  uint32_t Mark() const;
  void Release(uint32_t mark);
  uint32_t LargestFree() const;
  uint32_t TotalFree() const;

  uint32_t start() const { return start_; }
  uint32_t end() const { return end_; }
  const std::map<uint32_t, uint32_t>& blocks() const { return used_; }

  static uint32_t RoundUp(uint32_t size) { return (size + kGranule - 1) & ~(kGranule - 1); }

 private:
  uint32_t start_ = 0;
  uint32_t end_ = 0;
  std::map<uint32_t, uint32_t> used_;  // address -> size (rounded)
  // Every free area between start_ and end_, merged: address -> size.
  std::map<uint32_t, uint32_t> free_;
  uint32_t used_total_ = 0;
};

}  // namespace machine

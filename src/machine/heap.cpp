#include "machine/heap.h"

#include <algorithm>

namespace machine {

void Heap::Reset(uint32_t start, uint32_t end) {
  start_ = start;
  end_ = end;
  used_.clear();
  free_.clear();
  used_total_ = 0;
  if (end_ > start_) free_.emplace(start_, end_ - start_);
}

std::optional<uint32_t> Heap::Allocate(uint32_t size_bytes) {
  // More than the whole heap never fits (and would wrap in the rounding).
  if (size_bytes == 0 || size_bytes > end_ - start_) return std::nullopt;
  const uint64_t size = RoundUp(size_bytes);
  // First fit: the free area at the lowest address that holds the block.
  auto gap = std::find_if(free_.begin(), free_.end(), [size](const auto& area) { return area.second >= size; });
  if (gap == free_.end()) return std::nullopt;
  const uint32_t address = gap->first;
  const uint32_t rest = gap->second - uint32_t(size);
  free_.erase(gap);
  if (rest) free_.emplace(address + uint32_t(size), rest);
  used_.emplace(address, uint32_t(size));
  used_total_ += uint32_t(size);
  return address;
}

void Heap::Free(uint32_t address, uint32_t size_bytes) {
  // The runtime frees by address and size: a block may be given back in
  // part, its tail staying allocated.
  auto it = used_.find(address);
  if (it == used_.end()) return;
  const uint32_t size = std::min(RoundUp(size_bytes), it->second);
  if (size == 0) return;
  const uint32_t rest = it->second - size;
  used_.erase(it);
  if (rest) used_.emplace(address + size, rest);
  used_total_ -= size;
  // The freed area merges with a free area ending at its start and, when
  // the whole block went, with one starting at its end.
  uint32_t area_start = address;
  uint32_t area_size = size;
  if (!rest) {
    if (auto after = free_.find(address + size); after != free_.end()) {
      area_size += after->second;
      free_.erase(after);
    }
  }
  if (auto before = free_.lower_bound(address); before != free_.begin()) {
    --before;
    if (before->first + before->second == address) {
      area_start = before->first;
      area_size += before->second;
      free_.erase(before);
    }
  }
  free_.emplace(area_start, area_size);
}

uint32_t Heap::Mark() const {
  if (used_.empty()) return start_;
  const auto& last = *used_.rbegin();
  return last.first + last.second;
}

void Heap::Release(uint32_t mark) {
  const auto first_gone = used_.lower_bound(mark);
  for (auto it = first_gone; it != used_.end(); ++it) used_total_ -= it->second;
  used_.erase(first_gone, used_.end());
  // Everything above the new top is one free area; the areas below it stay.
  const uint32_t top = Mark();
  free_.erase(free_.lower_bound(top), free_.end());
  if (end_ > top) free_.emplace(top, end_ - top);
}

uint32_t Heap::LargestFree() const {
  uint32_t largest = 0;
  for (const auto& [address, length] : free_) largest = std::max(largest, length);
  return largest;
}

uint32_t Heap::TotalFree() const { return (end_ - start_) - used_total_; }

}  // namespace machine

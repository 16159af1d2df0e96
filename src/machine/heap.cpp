#include "machine/heap.h"

#include <algorithm>

namespace machine {

void Heap::Reset(uint32_t start, uint32_t end) {
  start_ = start;
  end_ = end;
  used_.clear();
}

std::optional<uint32_t> Heap::Allocate(uint32_t size_bytes) {
  if (size_bytes == 0) return std::nullopt;
  uint64_t size = RoundUp(size_bytes);
  uint32_t gap_start = start_;
  for (const auto& [address, length] : used_) {
    if (address - gap_start >= size) break;
    gap_start = address + length;
  }
  if (uint64_t(end_) - gap_start < size) return std::nullopt;
  used_.emplace(gap_start, uint32_t(size));
  return gap_start;
}

void Heap::Free(uint32_t address, uint32_t size_bytes) {
  // The runtime frees by address and size: a block may be given back in
  // part, its tail staying allocated.
  auto it = used_.find(address);
  if (it == used_.end()) return;
  uint32_t size = std::min(RoundUp(size_bytes), it->second);
  uint32_t rest = it->second - size;
  used_.erase(it);
  if (rest) used_.emplace(address + size, rest);
}

uint32_t Heap::Mark() const {
  if (used_.empty()) return start_;
  const auto& last = *used_.rbegin();
  return last.first + last.second;
}

void Heap::Release(uint32_t mark) { used_.erase(used_.lower_bound(mark), used_.end()); }

uint32_t Heap::LargestFree() const {
  uint32_t largest = 0;
  uint32_t gap_start = start_;
  for (const auto& [address, length] : used_) {
    largest = std::max(largest, address - gap_start);
    gap_start = address + length;
  }
  return std::max(largest, end_ - gap_start);
}

uint32_t Heap::TotalFree() const {
  uint32_t used = 0;
  for (const auto& [address, length] : used_) used += length;
  return (end_ - start_) - used;
}

}  // namespace machine

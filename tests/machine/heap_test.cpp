#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hardware/memory.h"
#include "machine/heap.h"

namespace {

using machine::Heap;

TEST(Heap, FirstFitAtTheLowestAddressWithMergedNeighbours) {
  Heap h;
  h.Reset(0x10000, 0x10000 + 1024);
  auto a = *h.Allocate(100);  // 104 bytes
  auto b = *h.Allocate(8);
  auto c = *h.Allocate(200);
  EXPECT_EQ(a, 0x10000u);
  EXPECT_EQ(b, 0x10000u + 104);
  EXPECT_EQ(c, 0x10000u + 112);
  h.Free(a, 100);
  h.Free(b, 8);  // merges with a's area: 112 free bytes at the bottom
  EXPECT_EQ(*h.Allocate(112), 0x10000u);
  EXPECT_EQ(h.TotalFree(), 1024u - 112 - 200);
  EXPECT_EQ(h.LargestFree(), 1024u - 312);
}

TEST(Heap, AProbeFreedBelowIsTheNextAllocationsAddress) {
  // The ring buffer's placement relies on this: a block freed again leaves
  // its address as the lowest free one.
  Heap h;
  h.Reset(0x10000, 0x20000);
  h.Allocate(24);
  auto probe = *h.Allocate(16);
  h.Allocate(64);
  h.Free(probe, 16);
  EXPECT_EQ(*h.Allocate(8), probe);
  EXPECT_EQ(*h.Allocate(100), 0x10000u + 24 + 16 + 64);  // too big for the hole's rest
}

TEST(Heap, ReleaseFreesWhatCameAfterTheMarkAndKeepsTheHolesBelow) {
  Heap h;
  h.Reset(0x10000, 0x20000);
  auto a = *h.Allocate(64);
  h.Allocate(64);
  h.Free(a, 64);  // a hole below the mark
  uint32_t mark = h.Mark();
  EXPECT_EQ(mark, 0x10000u + 128);
  auto in_hole = *h.Allocate(32);  // after the mark, but below it
  h.Allocate(1000);
  h.Release(mark);
  EXPECT_EQ(h.Mark(), mark);
  EXPECT_EQ(h.blocks().count(in_hole), 1u);  // the runtime keeps blocks below the mark
  EXPECT_EQ(h.TotalFree(), 0x10000u - 64 - 32);
}

TEST(Heap, RequestsItCannotMeet) {
  Heap h;
  h.Reset(0x10000, 0x10000 + 256);
  EXPECT_FALSE(h.Allocate(0).has_value());
  EXPECT_FALSE(h.Allocate(257).has_value());
  h.Allocate(100);
  h.Allocate(8);
  h.Free(0x10000, 100);
  // 104 + 144 free in total, but neither area holds 150.
  EXPECT_EQ(h.TotalFree(), 248u);
  EXPECT_EQ(h.LargestFree(), 144u);
  EXPECT_FALSE(h.Allocate(150).has_value());
  // A request near 4 GB wraps in the rounding to 8 bytes: it must fail, not
  // take an empty block.
  EXPECT_FALSE(h.Allocate(0xFFFFFFFFu).has_value());
  EXPECT_FALSE(h.Allocate(0xFFFFFFF9u).has_value());
  EXPECT_EQ(h.blocks().size(), 1u);
}

// The heap as plainly as it can be written: the blocks in address order,
// every answer found by walking them all.
class ReferenceHeap {
 public:
  void Reset(uint32_t start, uint32_t end) {
    start_ = start;
    end_ = end;
    used_.clear();
  }
  std::optional<uint32_t> Allocate(uint32_t size_bytes) {
    if (size_bytes == 0 || size_bytes > end_ - start_) return std::nullopt;
    const uint32_t size = Heap::RoundUp(size_bytes);
    uint32_t gap_start = start_;
    for (const auto& [address, length] : used_) {
      if (address - gap_start >= size) break;
      gap_start = address + length;
    }
    if (end_ - gap_start < size) return std::nullopt;
    used_.emplace(gap_start, size);
    return gap_start;
  }
  void Free(uint32_t address, uint32_t size_bytes) {
    auto it = used_.find(address);
    if (it == used_.end()) return;
    const uint32_t size = std::min(Heap::RoundUp(size_bytes), it->second);
    const uint32_t rest = it->second - size;
    used_.erase(it);
    if (rest) used_.emplace(address + size, rest);
  }
  uint32_t Mark() const { return used_.empty() ? start_ : used_.rbegin()->first + used_.rbegin()->second; }
  void Release(uint32_t mark) { used_.erase(used_.lower_bound(mark), used_.end()); }
  uint32_t LargestFree() const {
    uint32_t largest = 0, gap_start = start_;
    for (const auto& [address, length] : used_) {
      largest = std::max(largest, address - gap_start);
      gap_start = address + length;
    }
    return std::max(largest, end_ - gap_start);
  }
  uint32_t TotalFree() const {
    uint32_t used = 0;
    for (const auto& [address, length] : used_) used += length;
    return (end_ - start_) - used;
  }
  const std::map<uint32_t, uint32_t>& blocks() const { return used_; }

 private:
  uint32_t start_ = 0, end_ = 0;
  std::map<uint32_t, uint32_t> used_;
};

TEST(Heap, GivesTheSameAnswersAsTheHeapThatWalksEveryBlock) {
  // Random runs of allocations (small, sprite-frame sized, too big), frees
  // (whole, in part, of a wrong address), marks and releases, on heaps from
  // nearly empty to nearly full; after every step each query is compared.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto pick = [&random](uint32_t below) { return uint32_t(random() % below); };
    Heap heap;
    ReferenceHeap reference;
    const uint32_t start = 0x10000 + 16 * pick(64);
    const uint32_t end = start + 8 * (1 + pick(seed % 4 == 0 ? 64 : 8192));
    heap.Reset(start, end);
    reference.Reset(start, end);
    std::vector<uint32_t> marks{heap.Mark()};
    for (int step = 0; step < 3000; ++step) {
      SCOPED_TRACE(step);
      const uint32_t what = pick(100);
      if (what < 50) {
        const uint32_t size = what < 5 ? pick(3) : what < 10 ? end - start + pick(16) : what < 40 ? 1 + pick(300)
                                                                                                 : 1 + pick(4000);
        ASSERT_EQ(heap.Allocate(size), reference.Allocate(size)) << size;
      } else if (what < 85 && !reference.blocks().empty()) {
        auto block = reference.blocks().begin();
        std::advance(block, pick(uint32_t(reference.blocks().size())));
        const uint32_t address = what < 83 ? block->first : block->first + 8 * pick(4);
        const uint32_t size = what < 70 ? block->second : what < 80 ? 1 + pick(block->second + 8) : 0;
        heap.Free(address, size);
        reference.Free(address, size);
      } else if (what < 92) {
        marks.push_back(reference.Mark());
      } else if (what < 98) {
        const uint32_t mark = pick(4) == 0 ? start + 8 * pick((end - start) / 8 + 1) : marks[pick(uint32_t(marks.size()))];
        heap.Release(mark);
        reference.Release(mark);
      } else if (what == 99 && pick(10) == 0) {
        heap.Reset(start, end);
        reference.Reset(start, end);
        marks = {start};
      }
      ASSERT_EQ(heap.blocks(), reference.blocks());
      ASSERT_EQ(heap.Mark(), reference.Mark());
      ASSERT_EQ(heap.TotalFree(), reference.TotalFree());
      ASSERT_EQ(heap.LargestFree(), reference.LargestFree());
    }
  }
}

}  // namespace

#include <gtest/gtest.h>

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
}

}  // namespace

// Counter 0 of the interval timer: when its IRQ 0 edges come for the
// divisors the program and the BIOS use, and how a new count takes effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/pic.h"
#include "machine/pit.h"
#include "machine/scheduler.h"

namespace {

struct Timer {
  machine::Scheduler scheduler;
  machine::Pic pic;
  machine::Pit pit{scheduler, pic};

  void Write(std::vector<uint8_t> bytes) {
    pit.Out(0x43, bytes[0]);
    for (size_t i = 1; i < bytes.size(); ++i) pit.Out(0x40, bytes[i]);
  }
  // The times of the IRQ 0 edges up to `until_ns`.
  std::vector<uint64_t> EdgesUntil(uint64_t until_ns) {
    std::vector<uint64_t> edges;
    while (scheduler.RunNext(until_ns)) {
      if (pic.irr() & 1) {
        edges.push_back(scheduler.now_ns());
        pic.Acknowledge(0);
        pic.Out(0x20, 0x20);
      }
    }
    scheduler.AdvanceTo(until_ns);
    return edges;
  }
};

// The n-th edge after a start at t0 lies at t0 + floor(n * N / 1193181.8 s),
// exactly, however long the timer runs.
uint64_t EdgeNs(uint64_t t0, uint64_t n, uint64_t divisor) { return t0 + n * divisor * 88000 / 105; }

struct RateCase {
  const char* name;
  std::vector<uint8_t> bytes;  // control word, then the count
  uint8_t mode;
  uint32_t divisor;
};

class PitRate : public testing::TestWithParam<RateCase> {};

TEST_P(PitRate, EdgesFallOnExactMultiplesOfThePeriod) {
  const RateCase& c = GetParam();
  Timer t;
  t.scheduler.AdvanceTo(1'234'567);
  t.Write(c.bytes);
  EXPECT_EQ(t.pit.mode(), c.mode);
  EXPECT_EQ(t.pit.divisor(), c.divisor);
  const uint64_t t0 = 1'234'567;
  // Ten virtual seconds: every edge where the integer formula puts it.
  auto edges = t.EdgesUntil(t0 + 10'000'000'000ull);
  ASSERT_EQ(edges.size(), 10'000'000'000ull * 105 / (uint64_t(c.divisor) * 88000));
  for (size_t i = 0; i < edges.size(); ++i) ASSERT_EQ(edges[i], EdgeNs(t0, i + 1, c.divisor)) << "edge " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Divisors, PitRate,
    testing::Values(RateCase{"program_54Hz", {0x36, 0x4F, 0x56}, 3, 22095},
                    RateCase{"restored_65535", {0x34, 0xFF, 0xFF}, 2, 65535},
                    RateCase{"zero_is_65536", {0x36, 0x00, 0x00}, 3, 65536},
                    RateCase{"mode_bits_110_are_mode_2", {0x3C, 0x00, 0x10}, 2, 4096},
                    RateCase{"lsb_only_access", {0x14, 0xA0}, 2, 0xA0}),
    [](const auto& info) { return info.param.name; });

TEST(Pit, TheRestoredDivisorIsNotThePowerOnOne) {
  Timer power_on;
  EXPECT_EQ(power_on.pit.mode(), 3);
  EXPECT_EQ(power_on.pit.divisor(), 65536u);
  EXPECT_EQ(power_on.pit.divisor_register(), 0);
  // 54.925 ms at power-on against 54.924 ms after FFFFh: one clock apart.
  EXPECT_EQ(power_on.EdgesUntil(54'925'000).size(), 0u);
  EXPECT_EQ(power_on.EdgesUntil(54'926'000).size(), 1u);
  Timer restored;
  restored.Write({0x34, 0xFF, 0xFF});
  EXPECT_EQ(restored.pit.divisor_register(), 0xFFFF);
  auto edges = restored.EdgesUntil(54'925'000);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0], 54'924'571u);
}

TEST(Pit, AControlWordStopsTheCounterUntilTheCountsHighByte) {
  Timer t;
  t.EdgesUntil(10'000'000);
  t.Write({0x36, 0x4F});  // the low byte only
  EXPECT_FALSE(t.pit.next_tick_ns());
  EXPECT_TRUE(t.EdgesUntil(200'000'000).empty()) << "a stopped counter raises nothing";
  t.pit.Out(0x40, 0x56);  // the high byte at 200 ms starts it
  auto edges = t.EdgesUntil(200'000'000 + 40'000'000);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0], EdgeNs(200'000'000, 1, 22095));
  EXPECT_EQ(edges[1], EdgeNs(200'000'000, 2, 22095));
}

TEST(Pit, ACountWithoutAControlWordWaitsForTheEndOfThePeriod) {
  Timer t;
  t.Write({0x36, 0x4F, 0x56});
  const uint64_t first = EdgeNs(0, 1, 22095);
  // A new count in the middle of the second period: the second edge still
  // comes on the old period, the third one new period after it.
  t.EdgesUntil(first + 5'000'000);
  t.pit.Out(0x40, 0x00);
  t.pit.Out(0x40, 0x10);  // 1000h = 4096
  auto edges = t.EdgesUntil(first + 5'000'000 + 30'000'000);
  ASSERT_GE(edges.size(), 3u);
  const uint64_t second = EdgeNs(0, 2, 22095);
  EXPECT_EQ(edges[0], second);
  EXPECT_EQ(edges[1], EdgeNs(second, 1, 4096));
  EXPECT_EQ(edges[2], EdgeNs(second, 2, 4096));
  EXPECT_EQ(t.pit.divisor(), 4096u);
}

TEST(Pit, OneShotAndGatedModesDoNotRepeat) {
  Timer once;
  once.Write({0x30, 0x00, 0x10});  // mode 0, interrupt on terminal count
  EXPECT_EQ(once.EdgesUntil(1'000'000'000).size(), 1u);
  Timer gated;
  gated.Write({0x32, 0x00, 0x10});  // mode 1 waits for a gate edge
  EXPECT_TRUE(gated.EdgesUntil(1'000'000'000).empty());
}

TEST(Pit, LatchedCountsStepByOneInMode2AndByTwoInMode3) {
  struct Case {
    uint8_t control;
    uint64_t at_clocks;
    uint16_t expected;
  };
  // N = 1000: mode 2 counts 1000..1; mode 3 counts 1000, 998, .. 2 through
  // each half period of 500 clocks.
  for (Case c : {Case{0x34, 0, 1000}, Case{0x34, 10, 990}, Case{0x34, 999, 1}, Case{0x36, 0, 1000},
                 Case{0x36, 10, 980}, Case{0x36, 499, 2}, Case{0x36, 500, 1000}, Case{0x36, 750, 500}}) {
    Timer t;
    t.Write({c.control, 0xE8, 0x03});
    // A clock is 838.1 ns; land in the middle of the wanted one.
    t.scheduler.AdvanceTo(c.at_clocks * 88000 / 105 + 400);
    t.pit.Out(0x43, 0x00);  // latch counter 0
    uint16_t count = uint16_t(t.pit.In(0x40) | t.pit.In(0x40) << 8);
    EXPECT_EQ(count, c.expected) << "control " << int(c.control) << " after " << c.at_clocks << " clocks";
  }
}

}  // namespace

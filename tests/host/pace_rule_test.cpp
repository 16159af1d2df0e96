// The pacing rule the window and the browser page share: virtual time
// starts on the wall clock at the first call; an early frame waits, a late
// one runs at once and says how late, and a lag past the forgiven bound is
// dropped instead of raced through.
#include <gtest/gtest.h>

#include "host/pacing.h"

namespace {

TEST(PaceRule, WaitsWhenEarlyCatchesUpWhenLateAndDropsALongLag) {
  host::PaceRule rule(250'000'000);
  struct Step {
    int64_t wall_ns;
    uint64_t virtual_ns;
    uint64_t sleep_ns, lag_ns;
  };
  const Step steps[] = {
      {5'000'000'000, 14'000'000, 0, 0},             // the start: on time
      {5'000'000'000, 28'000'000, 14'000'000, 0},    // early: wait the difference
      {5'128'000'000, 42'000'000, 0, 100'000'000},   // late, forgiven: at once
      {5'278'000'000, 42'000'000, 0, 250'000'000},   // at the bound, still forgiven
      {5'278'000'001, 42'000'000, 0, 0},             // past it: counted from now
      {5'278'000'001, 56'000'000, 14'000'000, 0},    // and on time from there
  };
  for (const auto& s : steps) {
    const host::PaceRule::Step got = rule.At(s.wall_ns, s.virtual_ns);
    EXPECT_EQ(got.sleep_ns, s.sleep_ns) << s.wall_ns << " " << s.virtual_ns;
    EXPECT_EQ(got.lag_ns, s.lag_ns) << s.wall_ns << " " << s.virtual_ns;
  }
}

}  // namespace

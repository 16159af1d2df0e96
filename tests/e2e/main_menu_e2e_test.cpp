// The main menu as a player meets it: the breathing bar, the moves, the three
// items that end the program and the idle time-out.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/scenario.h"

namespace {

using test::kFrameNs;

// The DAC loads of the menu picture's palette: its own load, then the
// start-up's fade-out and fade-in (and the closing fade after them).
std::vector<uint64_t> PaletteLoads(const test::ScenarioRun& run) { return run.Times("out", "3c8 00"); }

// A sweep step that draws the bar with the lit colours dark writes entries
// 115..117 black again: one such write per drawn step.
std::vector<uint64_t> LitOffWrites(const test::ScenarioRun& run) { return run.Times("out", "3c8 73"); }

// The frame of the last start-up fade step: the menu breathes from the next.
uint64_t MenuStartNs(const test::ScenarioRun& run) {
  auto loads = PaletteLoads(run);
  // The picture's load, 64 fade-out and 64 fade-in steps: the placeholder
  // pictures' brightest component is 63.
  return loads.size() > 128 ? loads[128] : 0;
}

TEST(MainMenuE2e, IdleForAHundredAndOneCyclesEndsWith100) {
  test::Scenario s;
  auto run = s.Run();
  ASSERT_EQ(run.exit_code, 100) << run.err;

  // 101 cycles of 32 steps, one per displayed frame.
  uint64_t start = MenuStartNs(run);
  auto lit = LitOffWrites(run);
  std::vector<uint64_t> steps;
  std::copy_if(lit.begin(), lit.end(), std::back_inserter(steps), [&](uint64_t t) { return t > start + kFrameNs / 2; });
  ASSERT_EQ(steps.size(), 3232u);
  EXPECT_NEAR(double(steps.back() - steps.front()), double(3231 * kFrameNs), 0.01 * double(kFrameNs));

  // Then the closing fade, 64 steps, and the end.
  uint64_t expected_end = start + (3232 + 64) * kFrameNs;
  EXPECT_NEAR(double(run.EndNs()), double(expected_end), 3.0 * double(kFrameNs));
  std::cerr << "menu from " << double(start) / 1e9 << " s, end at " << double(run.EndNs()) / 1e9 << " s\n";
}

}  // namespace

// The idle count at its limit, as the launcher sees it (a menu key counts
// only until the last breathing cycle has begun), the screen a normal end
// leaves, and the menu's own DAC colours with grey scale on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/scenario.h"
#include "formats/pcx.h"
#include "support/dataset.h"

namespace {

using test::kFrameNs;

// A fade of the menu picture: one palette load per value of its brightest
// component, and one more that changes nothing.
uint64_t FadeSteps(const test::Scenario& s) {
  auto palette = formats::pcx::PaletteOf(s.Entry("VORNE.-0", "LUMATIX.PCX"));
  return uint64_t(*std::max_element(palette.begin(), palette.end())) + 1;
}

// The frame of the last start-up fade step (after the picture's own load,
// the fade-out and the fade-in): the menu breathes from the next.
uint64_t MenuStartNs(const test::ScenarioRun& run, const test::Scenario& s) {
  auto loads = run.Times("out", "3c8 00");
  const size_t last = size_t(2 * FadeSteps(s));
  return loads.size() > last ? loads[last] : 0;
}

TEST(IdleLimitE2e, AKeyInTheLastCycleStillEndsWith100) {
  // Where the menu starts breathing, from an untouched run.
  uint64_t start = 0, idle_end = 0;
  {
    test::Scenario s;
    auto run = s.Run();
    ASSERT_EQ(run.exit_code, 100) << run.err;
    start = MenuStartNs(run, s);
    ASSERT_GT(start, 0u);
    idle_end = run.EndNs();
  }
  struct Case {
    const char* story;
    int cycle;  // Enter pressed in the middle of this cycle (1..101)
    int exit_code;
  } cases[] = {
      {"Enter in cycle 100 selects item 0", 100, 0},
      // The cycle's count is taken before its sweeps; the limit is tested
      // after them, whatever ended them.
      {"Enter in cycle 101 ends the cycle, and the menu with 100", 101, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    test::Scenario s;
    const uint64_t press_ns = start + (uint64_t(c.cycle - 1) * 32 + 16) * kFrameNs;
    s.Wait(double(press_ns) / 1e9).Line("tap Enter");
    auto run = s.Run();
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    // Either way the key ends the program at once: its closing fade starts
    // at the next frame, half a cycle before the untouched run's.
    EXPECT_NEAR(double(run.EndNs()), double(press_ns + (FadeSteps(s) + 1) * kFrameNs), 3.0 * double(kFrameNs));
    EXPECT_LT(run.EndNs(), idle_end);
  }
}

// The blinking and lit colours are written straight to the DAC, so with
// grey scale on they still shine in colour over the grey picture.
TEST(GreyScaleE2e, TheBlinkingAndLitColoursStayInColour) {
  test::Scenario s;
  auto config = test::MinimalConfig();
  config.GreyScale = 1;
  s.WriteFile("VORNE.CFG", test::ConfigBytes(config));
  // Two shots 30 frames apart catch the blinking colours once on.
  s.WaitForMenu().Shot("blink1").Wait(30.0 * double(kFrameNs) / 1e9).Shot("blink2");
  s.Line("tap Down").Wait(0.1).Shot("lit");
  s.Tap("Up").Tap("Enter");
  auto run = s.Run(test::WithoutTrace());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto lit = run.ShotNamed("lit");
  // The picture's own entries are grey: red, green and blue alike.
  for (int entry : {1, 50, 96, 111, 200}) {
    auto c = lit.Colour(entry);
    EXPECT_TRUE(c[0] == c[1] && c[1] == c[2]) << entry;
  }
  EXPECT_EQ(lit.Colour(115), (std::vector<uint8_t>{52, 52, 63}));
  EXPECT_EQ(lit.Colour(116), (std::vector<uint8_t>{36, 44, 32}));
  const std::vector<uint8_t> blink_on = {47, 20, 0};
  EXPECT_TRUE(run.ShotNamed("blink1").Colour(112) == blink_on || run.ShotNamed("blink2").Colour(112) == blink_on);
}

// A normal end leaves mode 13h with the picture in video memory and a black
// palette: no clean-up switches to text mode, so the host prints no text
// screen.
TEST(NormalEndE2e, TheScreenStaysInMode13hWithABlackPalette) {
  struct Case {
    const char* story;
    std::vector<const char*> keys;
    bool slot;
    int exit_code;
  } cases[] = {
      {"item 0", {"Enter"}, false, 0},
      {"a saved game", {"Down", "Enter", "Enter"}, true, 1},
      {"idle", {}, false, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    test::Scenario s;
    if (c.slot) {
      s.WriteSlot(1, test::SavedGame("GAME", 0, 0));
    }
    s.WaitForMenu();
    for (const char* key : c.keys) s.Tap(key);
    test::RunOptions options;
    options.end_shot = true;
    auto run = s.Run(options);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.Times("int", "10 ax=0013").empty());
    EXPECT_TRUE(run.Times("int", "10 ax=0003").empty());
    auto end = run.ShotNamed("end");
    EXPECT_EQ(end.dac, std::vector<uint8_t>(768, 0));
    EXPECT_NE(std::count(end.pixels.begin(), end.pixels.end(), uint8_t(0)), 64000);
  }
}

}  // namespace

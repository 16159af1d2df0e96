// The main menu as a player meets it: the breathing bar, the moves, the three
// items that end the program and the idle time-out.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/scenario.h"
#include "formats/pcx.h"

namespace {

using test::kFrameNs;

// The DAC loads of the menu picture's palette: its own load, then the
// start-up's fade-out and fade-in (and the closing fade after them).
std::vector<uint64_t> PaletteLoads(const test::ScenarioRun& run) { return run.Times("out", "3c8 00"); }

// A sweep step that draws the bar with the lit colours dark writes entries
// 115..117 black again: one such write per drawn step.
std::vector<uint64_t> LitOffWrites(const test::ScenarioRun& run) { return run.Times("out", "3c8 73"); }

// A fade of the menu picture takes one step per value of its brightest
// component, and one more that changes nothing.
uint64_t FadeSteps(const test::Scenario& s) {
  auto palette = formats::pcx::PaletteOf(s.Entry("VORNE.-0", "LUMATIX.PCX"));
  return *std::max_element(palette.begin(), palette.end()) + 1u;
}

// The frame of the last start-up fade step (after the picture's own load,
// the fade-out and the fade-in): the menu breathes from the next.
uint64_t MenuStartNs(const test::ScenarioRun& run, const test::Scenario& s) {
  auto loads = PaletteLoads(run);
  size_t last = 2 * FadeSteps(s);
  return loads.size() > last ? loads[last] : 0;
}

TEST(MainMenuE2e, IdleForAHundredAndOneCyclesEndsWith100) {
  test::Scenario s;
  auto run = s.Run();
  ASSERT_EQ(run.exit_code, 100) << run.err;

  // 101 cycles of 32 steps, one per displayed frame.
  uint64_t start = MenuStartNs(run, s);
  auto lit = LitOffWrites(run);
  std::vector<uint64_t> steps;
  std::copy_if(lit.begin(), lit.end(), std::back_inserter(steps), [&](uint64_t t) { return t > start + kFrameNs / 2; });
  ASSERT_EQ(steps.size(), 3232u);
  EXPECT_NEAR(double(steps.back() - steps.front()), double(3231 * kFrameNs), 0.01 * double(kFrameNs));

  // Then the closing fade and the end.
  uint64_t expected_end = start + (3232 + FadeSteps(s)) * kFrameNs;
  EXPECT_NEAR(double(run.EndNs()), double(expected_end), 3.0 * double(kFrameNs));

  // The blinking colours change every 30 steps, on first.
  auto blink = run.Times("out", "3c8 70");
  EXPECT_EQ(blink.size(), 3232u / 30);
  const auto& trace = run.Trace();
  for (size_t i = 0; i + 1 < trace.size(); ++i)
    if (trace[i].kind == "out" && trace[i].fields == "3c8 70") {
      EXPECT_EQ(trace[i + 1].fields, "3c9 2f");  // red 47 of entry 112
      break;
    }
}

// Idle end: the start-up fades, 3232 steps, the closing fade.
uint64_t IdleEndNs(const test::ScenarioRun& run, const test::Scenario& s) {
  return MenuStartNs(run, s) + (3232 + FadeSteps(s)) * kFrameNs;
}

TEST(MainMenuE2e, OnlyAMenuKeyRestartsTheIdleCount) {
  enum Count { Restarts, Unchanged, CycleCutShort };
  struct Case {
    const char* key;
    Count count;
  } cases[] = {
      {"Down", Restarts},   // a menu key: the count starts again
      {"A", Unchanged},     // a letter is no menu key
      {"Left", Unchanged},  // neither is cursor left
      // Esc moves the bar to item 6 and ends the cycle it falls in, which
      // still counts: the end comes up to one cycle sooner.
      {"Esc", CycleCutShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    test::Scenario s;
    s.Wait(40).Line(std::string("tap ") + c.key);
    auto run = s.Run();
    ASSERT_EQ(run.exit_code, 100) << run.err;
    double end = double(run.EndNs());
    double idle_end = double(IdleEndNs(run, s));
    double frame = double(kFrameNs);
    switch (c.count) {
      case Restarts: {
        // Seen at the next sweep step, released 0.05 s later, then 101
        // cycles and the closing fade.
        double from = 40e9 + double((3232 + FadeSteps(s)) * kFrameNs);
        EXPECT_GT(end, from);
        EXPECT_LT(end, from + 0.1e9 + 3 * frame);
        break;
      }
      case Unchanged:
        EXPECT_NEAR(end, idle_end, 3 * frame);
        break;
      case CycleCutShort:
        EXPECT_LT(end, idle_end - frame);
        EXPECT_GT(end, idle_end - 33 * frame);
        break;
    }
  }
}

TEST(MainMenuE2e, ItemsZeroTwoAndSixEndWithTheirNumber) {
  struct Case {
    const char* story;
    std::vector<const char*> keys;
    int exit_code;
  } cases[] = {
      {"Enter on item 0", {"Enter"}, 0},
      {"Space on item 2", {"Down", "Down", "Space"}, 2},
      {"Up from item 0 goes round to 6, Ctrl selects", {"Up", "LCtrl"}, 6},
      {"Esc moves to item 6 without ending, Space ends", {"Esc", "Space"}, 6},
      {"Down from item 6 goes round to 0", {"Up", "Down", "Enter"}, 0},
      {"Left, Right and Alt are no menu keys", {"Left", "Right", "LAlt", "Down", "Down", "Enter"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    test::Scenario s;
    auto config = s.ReadFile("VORNE.CFG");
    auto scores = s.ReadFile("VORNE.TOP");
    s.WaitForMenu();
    for (const char* key : c.keys) s.Tap(key);
    auto run = s.Run(test::WithoutTrace());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    // Only a chosen saved game writes the settings files.
    EXPECT_EQ(s.ReadFile("VORNE.CFG"), config);
    EXPECT_EQ(s.ReadFile("VORNE.TOP"), scores);
  }
}

TEST(MainMenuE2e, TheBarBreathesMovesRoundAndLightsTheLitColours) {
  test::Scenario s;
  s.WaitForMenu().Shot("first", "menu");
  // 40 frames in a row, each in the middle of its frame.
  for (int i = 0; i < 40; ++i) s.Wait(0.014268123).Shot("f" + std::to_string(i));
  s.Line("tap Up").Wait(0.05).Shot("lit", "menu-item-6-lit");
  s.Wait(1).Shot("dark");
  s.Tap("Down").Wait(0.5).Shot("back");
  s.Press("Up").Press("Down").Wait(0.3).Release("Up").Release("Down").Wait(0.5).Shot("both");
  s.Tap("Enter");
  auto run = s.Run(test::WithoutTrace());
  EXPECT_EQ(run.exit_code, 0) << run.err;

  auto first = run.ShotNamed("first");
  EXPECT_EQ(test::HighlightedItem(first), 0);
  // The rest of the screen is the menu picture.
  auto picture = s.Picture("LUMATIX.PCX");
  int differs = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      differs += !(x >= 115 && x <= 235 && y >= 41 && y <= 54) && first.At(x, y) != picture[size_t(y) * 320 + x];
  EXPECT_EQ(differs, 0);

  // Up through 96..111 and down again, one colour a frame.
  std::vector<int> colours;
  for (int i = 0; i < 40; ++i) colours.push_back(run.ShotNamed("f" + std::to_string(i)).At(115, 41));
  for (size_t i = 1; i < colours.size(); ++i) EXPECT_LE(std::abs(colours[i] - colours[i - 1]), 1) << i;
  EXPECT_EQ(*std::min_element(colours.begin(), colours.end()), 96);
  EXPECT_EQ(*std::max_element(colours.begin(), colours.end()), 111);

  auto lit = run.ShotNamed("lit");
  EXPECT_EQ(test::HighlightedItem(lit), 6);
  EXPECT_TRUE(test::BarErased(lit, 0));
  EXPECT_EQ(lit.Colour(115), (std::vector<uint8_t>{52, 52, 63}));
  EXPECT_EQ(lit.Colour(117), (std::vector<uint8_t>{24, 32, 24}));
  auto dark = run.ShotNamed("dark");
  EXPECT_EQ(dark.Colour(115), (std::vector<uint8_t>{0, 0, 0}));

  EXPECT_EQ(test::HighlightedItem(run.ShotNamed("back")), 0);
  // Up and Down held together: up one, down one.
  EXPECT_EQ(test::HighlightedItem(run.ShotNamed("both")), 0);
}

TEST(MainMenuE2e, DownAndEnterTogetherOnItemTwoOpenTheScoresInThatPass) {
  test::Scenario s;
  s.WaitForMenu().Tap("Down").Tap("Down");
  s.Press("Down").Press("Enter").Wait(0.1).Release("Down").Release("Enter").Wait(0.5);
  // Alt closes the score table and is no menu key.
  s.Tap("LAlt").Wait(0.5).Shot("after");
  s.Tap("Up").Tap("Up").Tap("Up").Tap("Enter");
  auto run = s.Run();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The menu picture came back (display off and on around it) with the bar
  // on item 3.
  EXPECT_EQ(test::HighlightedItem(run.ShotNamed("after")), 3);
  EXPECT_GE(run.Times("int", "10 ax=1201 bl=36").size(), 2u);
}

}  // namespace

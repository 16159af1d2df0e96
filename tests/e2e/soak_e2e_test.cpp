// An hour of play: every screen, over and over. Whatever a screen loads is
// given back before the menu breathes again.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/scenario.h"
#include "frame/frame.h"
#include "host/input_script.h"

namespace {

// From item 0 through every screen and back to item 0, a heap sample in the
// menu after each screen.
void OneRound(test::Scenario& s) {
  auto sample = [&] { s.Wait(0.1).Line("shot heap.raw"); };
  for (int i = 0; i < 5; ++i) s.Tap("Down");
  s.Tap("Enter").Tap("PageDown").Tap("PageDown").Tap("Esc");  // adverts
  sample();
  for (int i = 0; i < 4; ++i) s.Tap("Up");
  s.Tap("Enter").Tap("Down").Tap("Esc");  // saved games
  sample();
  s.Tap("Down").Tap("Down").Tap("Enter").Tap("LAlt");  // high scores
  sample();
  s.Tap("Down").Tap("Enter").Tap("PageDown").Tap("LAlt");  // help
  sample();
  for (int i = 0; i < 4; ++i) s.Tap("Up");
}

TEST(SoakE2e, AnHourThroughEveryScreenGivesBackWhatEachScreenLoads) {
  test::Scenario s;
  s.WriteSlot(2, formats::SlotRecord{});
  s.WaitForMenu().Line("shot heap.raw");
  // 28 taps of 0.3 s and 4 samples of 0.1 s.
  constexpr double kRoundSeconds = 0.3 * 28 + 4 * 0.1;
  int rounds = int(3600 / kRoundSeconds) + 1;
  for (int i = 0; i < rounds; ++i) OneRound(s);
  s.Tap("Enter");

  auto parsed = host::ParseInputScript(s.script());
  ASSERT_FALSE(parsed.error);
  machine::Options options;
  options.time_limit_ns = 2 * 3600ull * 1000000000ull;
  auto m = test::FreshMachine(s.dir().path(), {"-RUN"}, options);
  std::vector<uint32_t> free_bytes;
  host::ScheduleInputScript(*m, parsed.events, [&](const std::string&) { free_bytes.push_back(m->heap.TotalFree()); });

  auto wall_start = std::chrono::steady_clock::now();
  int code = frame::RunProgram();
  double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  EXPECT_EQ(code, 0);
  EXPECT_GE(m->now_ns(), 3600ull * 1000000000ull);
  EXPECT_TRUE(m->EndCheck().empty());
  ASSERT_EQ(free_bytes.size(), 1u + 4u * size_t(rounds));
  // The first sample is the menu's start: nothing was loaded after MenuMark.
  for (size_t i = 1; i < free_bytes.size(); ++i) ASSERT_EQ(free_bytes[i], free_bytes[0]) << "sample " << i;
  RecordProperty("wall_seconds", std::to_string(wall_s));
  std::cout << "one hour of virtual time in " << wall_s << " s of wall time\n";
}

}  // namespace

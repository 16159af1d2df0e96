// Both screens on heaps of every size from too small for the menu to more
// than enough: each run ends normally, with the out-of-memory stop or with
// the screen's own memory stop and its message, never anything else.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "menu/help.h"
#include "menu/high_scores.h"
#include "screens_fixture.h"

namespace {

struct SweepCase {
  const char* name;
  void (*screen)();
  const char* memory_stop;  // the screen's own message
  bool releases;            // gives its loads back itself (else the menu does)
};

class MemorySweep : public screens_test::ScreensTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(MemorySweep, EveryHeapSizeEndsCleanly) {
  // Frames and glyphs of 54 KB, more than the unpacking's work area, so
  // that some heaps can unpack them but not hold them.
  auto large = screens_test::Sprites(std::vector<screens_test::SpriteShape>(60, {30, 30, 9}));
  data.SetEntry("ORDER.-0", "CHAR12.JFT", large);
  data.SetEntry("VORNE.-0", "TOP5.BBK", large);
  std::set<int> outcomes;
  for (uint32_t kb = 16; kb <= 160; kb += 2) {
    SCOPED_TRACE(std::to_string(kb) + " KB");
    machine::Options options;
    options.heap_kb = kb;
    if (test::ExitCodeOf([&] { Start(options); }) != -1) {
      // Too small for the menu itself.
      frame::RunCleanupChain();
      ended = true;
      continue;
    }
    Script("wait 0.5\ntap Esc\n");
    int code = Run(GetParam().screen);
    outcomes.insert(code);
    if (code == -1) {
      if (!GetParam().releases) frame::ReleaseToMark();
      EXPECT_EQ(hw::HeapTotalFree(), mark_free);
      frame::RunCleanupChain();
      ended = true;
    } else if (code == 203) {
      EXPECT_NE(m->standard_error().find("Runtime error 203"), std::string::npos);
    } else {
      EXPECT_EQ(code, 255);
      auto lines = TextScreen();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], GetParam().memory_stop);
    }
    EXPECT_EQ(m->EndCheck(), std::vector<std::string>{});
  }
  // The sweep crosses the screen's loads: each way out is seen.
  EXPECT_EQ(outcomes, (std::set<int>{-1, 203, 255}));
}

INSTANTIATE_TEST_SUITE_P(Screens, MemorySweep,
                         ::testing::Values(SweepCase{"Help", menu::HelpScreen, "error allocating memory for frames", true},
                                           SweepCase{"HighScores", menu::HighScoreScreen,
                                                     "error allocating memory:top5.bbk", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The program on the demo data set, run headless as the launcher runs it.
#include <gtest/gtest.h>

#include <memory>

#include "data_set.h"
#include "e2e/scenario.h"
#include "pictures.h"
#include "support/dataset.h"
#include "support/demo_data.h"
#include "support/support.h"

namespace {

// Copied as built, or loaded into a test data set and packed again (as a
// scenario that changes an entry does): the program shows the same.
class DemoDataRun : public ::testing::TestWithParam<bool> {};

// The scenario of a data set copied as built, or loaded and packed again.
std::unique_ptr<test::Scenario> DemoScenario(bool repacked) {
  if (!repacked) return std::make_unique<test::Scenario>();
  const test::DataSet set = test::LoadDataSet(test::DemoDataSet());
  EXPECT_TRUE(set.HasEntry("VORNE.-0", "LUMATIX.PCX"));
  EXPECT_TRUE(set.HasEntry("order.-0", "HELP13.INS"));
  EXPECT_TRUE(set.HasFile("slot.4"));
  return std::make_unique<test::Scenario>(set);
}

TEST_P(DemoDataRun, ProgramStartsOnTheDataSetAndShowsTheMenuPicture) {
  const auto s = DemoScenario(GetParam());
  s->Wait(3).Shot("menu");
  test::RunOptions options = test::WithoutTrace();
  options.max_seconds = 4;
  auto r = s->Run(options);
  EXPECT_EQ(r.exit_code, 124) << r.out << r.err;  // still in the menu when the bound is reached
  const test::Shot shot = r.ShotNamed("menu");
  ASSERT_TRUE(shot.valid());
  std::vector<uint8_t> raw = shot.pixels;
  raw.insert(raw.end(), shot.dac.begin(), shot.dac.end());
  const demo::Fonts fonts{demo::ReadTextFont(VORNE_SOURCE_DIR "/demo/fonts/vga8.txt"),
                          demo::ReadTextFont(VORNE_SOURCE_DIR "/demo/fonts/vga16.txt"),
                          demo::ReadTextFont(VORNE_SOURCE_DIR "/demo/fonts/fixed13.txt")};
  const demo::Canvas menu = demo::SourcePicture(VORNE_SOURCE_DIR "/demo", fonts, "lumatix.pcx");
  // The picture as drawn, but where the highlight bar of item 0 may stand.
  const auto bar = demo::MenuBar(0);
  size_t differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool on_bar = (x == bar.x0 || x == bar.x1) ? (y >= bar.y0 && y <= bar.y1)
                                                        : (y == bar.y0 || y == bar.y1) && x >= bar.x0 && x <= bar.x1;
      if (!on_bar && raw[size_t(y * 320 + x)] != menu.At(x, y)) ++differing;
    }
  EXPECT_EQ(differing, 0u);
  // Faded in: the DAC holds the picture's palette, except for the colours
  // the menu animates.
  for (size_t c = 0; c < 256; ++c) {
    if (c >= 112 && c <= 117) continue;
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(raw[64000 + 3 * c + i], menu.palette()[3 * c + i]) << "colour " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(CopiedOrRepacked, DemoDataRun, ::testing::Bool());

}  // namespace

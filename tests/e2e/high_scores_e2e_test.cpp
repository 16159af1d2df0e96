// The score table (menu item 3) as a player meets it: the rows of the data
// set's VORNE.TOP whose names still match their check, and the screen
// closing by itself.
#include <gtest/gtest.h>

#include <cstring>

#include "e2e/scenario.h"
#include "formats/pcx.h"

namespace {

int RowY(int n) { return n == 1 ? 70 : 17 * n + 60; }

// Whether row n shows anything in its name and score columns: the glyphs'
// top 12 lines there, below which the dots of the row above cannot reach.
bool RowDrawn(const test::Shot& shot, const std::vector<uint8_t>& background, int n) {
  for (int y = RowY(n); y < RowY(n) + 12; ++y)
    for (int x = 40; x < 260; ++x)
      if (shot.At(x, y) != background[size_t(y) * 320 + size_t(x)]) return true;
  return false;
}

void OpenScores(test::Scenario& s) {
  s.WaitForMenu();
  for (int i = 0; i < 3; ++i) s.Tap("Down");
  s.Tap("Enter").Wait(0.5);
}

TEST(HighScoresE2e, RowsWhoseNameNoLongerMatchesItsCheckStayEmpty) {
  // Entry 2's check changed under its name; entry 4's name changed without
  // its check.
  test::Scenario s("wrong-namecheck");
  auto bytes = s.ReadFile("VORNE.TOP");
  formats::ScoreRecord table;
  ASSERT_EQ(bytes.size(), sizeof table);
  std::memcpy(&table, bytes.data(), sizeof table);
  auto& entry = table.Entries[3];
  ASSERT_GT(entry.NameLength, 0);
  entry.Name[0] = char(entry.Name[0] ^ 1);
  std::memcpy(bytes.data(), &table, sizeof table);
  s.WriteFile("VORNE.TOP", bytes);
  OpenScores(s);
  s.Shot("table").Tap("Esc").Wait(0.3).Shot("menu");
  s.Tap("Up").Tap("Up").Tap("Up").Tap("Enter");
  auto run = s.Run(test::WithoutTrace());
  ASSERT_EQ(run.exit_code, 0) << run.err;

  auto shot = run.ShotNamed("table");
  auto background = s.Picture("TERMINAL.PCX");
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(RowDrawn(shot, background, n), n != 2 && n != 4) << "row " << n;
  // Over the background picture with its palette; the file is only read.
  auto palette = formats::pcx::PaletteOf(s.Entry("VORNE.-0", "TERMINAL.PCX"));
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), shot.dac.begin(), shot.dac.end()));
  EXPECT_EQ(s.ReadFile("VORNE.TOP"), bytes);
  EXPECT_EQ(test::HighlightedItem(run.ShotNamed("menu")), 3);
}

TEST(HighScoresE2e, WithoutAKeyTheTableClosesAfterAbout65Seconds) {
  test::Scenario s;
  OpenScores(s);
  // The Enter that chose the table was let go 0.05 s after it went down;
  // then 65535 checks 1 ms apart.
  s.Shot("open", "high-scores").Wait(64.5).Shot("before").Wait(1.5).Shot("after");
  s.Tap("Up").Tap("Up").Tap("Up").Tap("Enter");
  auto run = s.Run(test::WithoutTrace());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.ShotNamed("before").pixels == run.ShotNamed("open").pixels) << "the table is still on view";
  EXPECT_EQ(test::HighlightedItem(run.ShotNamed("after")), 3);
}

}  // namespace

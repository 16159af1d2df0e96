// The score table screen on a started machine: the rows and their check,
// the glyph loader's limits, the keys that close it and its time-out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/high_scores.h"
#include "screens_fixture.h"

namespace {

using screens_test::kSecond;
using screens_test::Shot;
using screens_test::Sprites;
using screens_test::SpriteShape;

const std::string kVorne = "VORNE.-0";
constexpr uint8_t kBackground = 3;  // "terminal.pcx" of the test data

// Letter k: 6 x 10 in colour 100 + k; digit d: 5 x 10 in colour 150 + d;
// the dot (slot 38): 3 x 2 in colour 200; slots 36 and 37 transparent.
std::vector<uint8_t> Glyphs() {
  std::vector<SpriteShape> shapes;
  for (int k = 0; k < 26; ++k) shapes.push_back({6, 10, uint8_t(100 + k)});
  for (int d = 0; d < 10; ++d) shapes.push_back({5, 10, uint8_t(150 + d)});
  shapes.push_back({1, 1, 0});
  shapes.push_back({1, 1, 0});
  shapes.push_back({3, 2, 200});
  return Sprites(shapes);
}

settings::ScoreEntry Entry(const std::string& name, int32_t score, uint8_t progress) {
  settings::ScoreEntry e;
  std::memset(&e, 0, sizeof e);
  e.NameLength = uint8_t(name.size());
  std::memcpy(e.Name, name.data(), std::min(name.size(), sizeof e.Name));
  e.Score = score;
  e.Progress = progress;
  for (char c : name.substr(0, sizeof e.Name)) e.NameCheck += uint8_t(c);
  return e;
}

class HighScores : public screens_test::ScreensTest {
 protected:
  void SetUp() override { data.SetEntry(kVorne, "TOP5.BBK", Glyphs()); }
};

TEST_F(HighScores, DrawsTheRowsWhoseNameMatchesItsCheck) {
  settings::ScoreRecord table;
  std::memset(&table, 0, sizeof table);
  table.Entries[0] = Entry("AB", 12345, 0x2A);
  table.Entries[1] = Entry("a-b'c", 12345678, 0x00);
  table.Entries[2] = Entry("CD", 5, 0x11);
  table.Entries[2].Name[1] = 'E';  // the name changed, its check not
  // A length past the field: the ten characters of the field are shown and
  // checked, the score's bytes after them are not.
  table.Entries[3] = Entry("ABCDEFGHIJ", 7, 0x13);
  table.Entries[3].NameLength = 12;
  table.Entries[4] = Entry("\xE9" "E", 0, 0x00);  // codes above 127 count as 0..255
  data.SetFile("VORNE.TOP", test::ScoreBytes(table));
  Start();
  Script("wait 1\nshot table\ntap Esc\n");
  EXPECT_EQ(Run(menu::HighScoreScreen), -1);
  const Shot& s = ShotNamed("table");
  struct Probe {
    int x, y;
    uint8_t colour;
  } probes[] = {
      // Row 1 at y = 70: letters touch, digits one pixel apart and padded to
      // seven, the position as major "." minor with the dot 12 lower.
      {40, 70, 100}, {45, 79, 100}, {46, 70, 101}, {51, 70, 101}, {52, 70, kBackground},
      {160, 70, 150}, {165, 70, kBackground}, {166, 70, 150}, {172, 70, 151}, {196, 70, 155}, {201, 70, kBackground},
      {260, 70, 152}, {266, 70, kBackground}, {266, 82, 200}, {268, 83, 200}, {269, 82, kBackground},
      {270, 70, 151}, {276, 70, 150}, {281, 70, kBackground},
      // Row 2 at y = 94: capitals, the hyphen and apostrophe left out without
      // a gap; eight digits unpadded.
      {40, 94, 100}, {46, 94, 101}, {52, 94, 102}, {58, 94, kBackground},
      {160, 94, 151}, {202, 94, 158}, {207, 94, kBackground}, {260, 94, 150}, {266, 106, 200}, {270, 94, 150},
      // Row 3 at y = 111: damaged, left empty.
      {40, 111, kBackground}, {160, 111, kBackground}, {260, 111, kBackground}, {266, 123, kBackground},
      // Row 4 at y = 128: ten letters, J the last.
      {94, 128, 109}, {99, 137, 109}, {100, 128, kBackground}, {196, 128, 157}, {270, 128, 153},
      // Row 5 at y = 145: E9h is no glyph and takes no room.
      {40, 145, 104}, {46, 145, kBackground}, {160, 145, 150}, {196, 145, 150}, {202, 145, kBackground},
  };
  for (const auto& p : probes) EXPECT_EQ(s.at(p.x, p.y), p.colour) << "(" << p.x << ", " << p.y << ")";
}

TEST_F(HighScores, TheGlyphLoaderReadsEachHeaderStepsBackAndReadsTheGlyphWhole) {
  data.SetEntry(kVorne, "TOP5.BBK", Sprites({{3, 2, 1}, {1, 1, 2}}));
  machine::Options options;
  options.trace_path = (dir / "run.trace").string();
  Start(options);
  menu::LoadGlyphs("top5.bbk");
  m.reset();
  auto reads = test::EntryReads(dir / "run.trace");
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.back(), (std::vector<std::string>{"read 4 -> 4", "seek fffffffc 1", "read a -> a", "read 4 -> 4",
                                                    "seek fffffffc 1", "read 5 -> 5"}));
}

TEST_F(HighScores, WithoutAScoreFileEveryRowShowsZeros) {
  data.RemoveFile("VORNE.TOP");
  Start();
  Script("wait 1\nshot table\ntap Esc\n");
  EXPECT_EQ(Run(menu::HighScoreScreen), -1);
  const Shot& s = ShotNamed("table");
  for (int n = 1; n <= 5; ++n) {
    int y = menu::ScoreRowY(n);
    EXPECT_EQ(s.at(40, y), kBackground) << n;
    EXPECT_EQ(s.at(160, y), 150) << n;
    EXPECT_EQ(s.at(196, y), 150) << n;
    EXPECT_EQ(s.at(202, y), kBackground) << n;
    EXPECT_EQ(s.at(260, y), 150) << n;
    EXPECT_EQ(s.at(266, y + 12), 200) << n;
  }
  EXPECT_EQ(menu::ScoreRowY(2), 94);
  EXPECT_EQ(menu::ScoreRowY(5), 145);
}

TEST_F(HighScores, WithoutAKeyTheScreenClosesAfterAbout65Seconds) {
  Start();
  EXPECT_EQ(Run(menu::HighScoreScreen), -1);
  EXPECT_GE(returned_ns, 65'535 * screens_test::kMs);
  EXPECT_LT(returned_ns, 66 * kSecond);
}

// Fire keys other than Ctrl, to tell Ctrl itself apart.
settings::SettingsRecord FireOnFAndG() {
  settings::SettingsRecord config = test::MinimalConfig();
  config.KeyCodeFire1 = 0x21;  // F
  config.KeyCodeFire2 = 0x22;  // G
  return config;
}

TEST_F(HighScores, KeysDownWhenTheScreenOpensMustBeLetGoFirst) {
  // Each key is down when the screen opens; Esc, pressed and let go while
  // it is still held, does not close the screen; the Esc after its release
  // does.
  for (const char* key : {"Enter", "Space", "LCtrl", "F"}) {
    SCOPED_TRACE(key);
    data.SetConfig(FireOnFAndG());
    Start();
    Script(std::string("press ") + key + "\nwait 0.5\ntap Esc\nwait 0.5\nrelease " + key + "\nwait 1\ntap Esc\n");
    EXPECT_EQ(Run([] {
                hw::Delay(100);
                menu::HighScoreScreen();
              }),
              -1);
    EXPECT_GE(returned_ns, 2 * kSecond);
    EXPECT_LT(returned_ns, 2 * kSecond + 100 * screens_test::kMs);
    frame::RunCleanupChain();
    ended = true;
    EXPECT_EQ(m->EndCheck(), std::vector<std::string>{});
  }
}

struct KeyCase {
  const char* key;
  bool closes;
};

class HighScoreKeys : public screens_test::ScreensTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HighScoreKeys, OnlyTheEndingKeysCloseTheScreen) {
  data.SetEntry(kVorne, "TOP5.BBK", Glyphs());
  data.SetConfig(FireOnFAndG());
  Start();
  Script(std::string("wait 0.5\ntap ") + GetParam().key + "\nwait 1\ntap Esc\n");
  EXPECT_EQ(Run(menu::HighScoreScreen), -1);
  if (GetParam().closes) {
    EXPECT_LT(returned_ns, 600 * screens_test::kMs);
  } else {
    EXPECT_GT(returned_ns, 1500 * screens_test::kMs);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, HighScoreKeys,
                         ::testing::Values(KeyCase{"Esc", true}, KeyCase{"Space", true}, KeyCase{"Enter", true},
                                           KeyCase{"F", true}, KeyCase{"G", true}, KeyCase{"LCtrl", false},
                                           KeyCase{"Up", false}, KeyCase{"A", false}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST_F(HighScores, GlyphsLargerThanTheFreeMemoryStopTheProgramNamingTheFile) {
  // Four glyphs of 20004 bytes; the 64 KB heap holds the font and two.
  data.SetEntry(kVorne, "TOP5.BBK", Sprites(std::vector<SpriteShape>(4, SpriteShape{200, 100, 9})));
  machine::Options small;
  small.heap_kb = 64;
  Start(small);
  EXPECT_EQ(Run(menu::HighScoreScreen), 255);
  auto lines = TextScreen();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "error allocating memory:top5.bbk");
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct LoaderCase {
  const char* name;
  std::vector<uint8_t> entry;
  size_t slots;                    // slots filled from slot 0
  std::vector<uint8_t> last;       // the last filled slot's bytes
};

std::vector<LoaderCase> LoaderCases() {
  std::vector<SpriteShape> many;
  for (int i = 0; i < 150; ++i) many.push_back({2, 2, uint8_t(i + 1)});
  return {
      {"MoreThan101GlyphsFillTheTableAndTheRestAreIgnored", Sprites(many), 101,
       {2, 0, 2, 0, 101, 101, 101, 101}},
      // 256 x 256 + 4 does not fit 16 bits: the file ends there.
      {"AGlyphTooLargeForItsSizeEndsTheFile",
       Sprites({{2, 2, 1}, {256, 256, 2}, {2, 2, 3}}), 1, {2, 0, 2, 0, 1, 1, 1, 1}},
      {"AHeaderCutShortEndsTheFile", Concat(Sprites({{1, 1, 1}}), {9, 0}), 1, {1, 0, 1, 0, 1}},
      {"PixelsCutShortAreZero", Concat(Sprites({{1, 1, 1}}), {2, 0, 2, 0, 5, 5}), 2, {2, 0, 2, 0, 5, 5, 0, 0}},
      {"AnEmptyFileHasNoGlyphs", {}, 0, {}},
  };
}

class GlyphLoader : public screens_test::ScreensTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(GlyphLoader, FillsTheSlotsTheFileHolds) {
  data.SetEntry(kVorne, "TOP5.BBK", GetParam().entry);
  Start();
  menu::LoadGlyphs("top5.bbk");
  size_t filled = 0;
  while (filled < menu::kGlyphSlots && menu::GlyphTable[filled] != hw::FarPointer{}) ++filled;
  EXPECT_EQ(filled, GetParam().slots);
  for (size_t i = filled; i < menu::kGlyphSlots; ++i) EXPECT_EQ(menu::GlyphTable[i], hw::FarPointer{}) << i;
  if (filled == 0) return;
  const auto& last = GetParam().last;
  hw::FarPointer slot = menu::GlyphTable[filled - 1];
  const uint8_t* bytes = hw::RealPointer(slot.segment, slot.offset);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + last.size()), last);
}

INSTANTIATE_TEST_SUITE_P(Files, GlyphLoader, ::testing::ValuesIn(LoaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

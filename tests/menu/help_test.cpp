// The help screen on a started machine: page turning, the arrows, the page
// markup and the frames switch, with small fixture banks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/printable.h"
#include "menu/help.h"
#include "screens_fixture.h"

namespace {

using screens_test::Shot;
using screens_test::Sprites;
using screens_test::SpriteShape;
using screens_test::Text;

const std::string kOrder = "ORDER.-0";

bool LeftArrow(const Shot& s) { return s.at(302, 190) == 255 && s.at(300, 192) == 255 && s.at(304, 192) == 255; }
bool RightArrow(const Shot& s) { return s.at(312, 190) == 255 && s.at(310, 192) == 255 && s.at(314, 192) == 255; }

// The page number a placeholder page shows: "-PAGE n" draws frame c in
// colour c, seven pixels a character from x = 3, so its digits stand at
// x = 38 and 45 of row 30.
int PageShown(const Shot& s) {
  int first = s.at(38, 30) - '0';
  if (s.at(45, 30) == 0) return first;
  return first * 10 + (s.at(45, 30) - '0');
}

class Help : public screens_test::ScreensTest {};

TEST_F(Help, TurnsToPageThirteenAndBackWithArrowsOnlyWhereThereIsAPageToTurnTo) {
  Start();
  std::string script = "wait 0.5\nshot fwd1\n";
  for (int n = 2; n <= 13; ++n) {
    script += std::string(n % 2 ? "tap Down\n" : "tap PageDown\n") + "wait 0.3\nshot fwd" + std::to_string(n) + "\n";
  }
  script += "tap PageDown\nwait 0.3\nshot past13\n";
  for (int n = 12; n >= 1; --n) {
    script += std::string(n % 2 ? "tap Up\n" : "tap PageUp\n") + "wait 0.3\nshot back" + std::to_string(n) + "\n";
  }
  script += "tap PageUp\nwait 0.3\nshot before1\ntap Esc\n";
  Script(script);
  EXPECT_EQ(Run(menu::HelpScreen), -1);

  for (int n = 1; n <= 13; ++n) {
    for (const std::string& name : {"fwd" + std::to_string(n), "back" + std::to_string(n)}) {
      if (name == "back13") continue;
      const Shot& s = ShotNamed(name);
      EXPECT_EQ(PageShown(s), n) << name;
      EXPECT_EQ(LeftArrow(s), n > 1) << name;
      EXPECT_EQ(RightArrow(s), n < 13) << name;
    }
  }
  EXPECT_EQ(ShotNamed("past13").pixels, ShotNamed("fwd13").pixels);
  EXPECT_EQ(ShotNamed("before1").pixels, ShotNamed("back1").pixels);
  // The picture's border around the text area stays.
  EXPECT_EQ(ShotNamed("fwd7").at(0, 100), 5);
  EXPECT_EQ(ShotNamed("fwd7").at(160, 10), 5);

  EXPECT_EQ(bank::CurrentBank, "vorne.-0");
  EXPECT_EQ(hw::HeapTotalFree(), mark_free) << "the frames are given back";
}

TEST_F(Help, EscWithPageDownClosesWithoutDrawingTheNextPage) {
  Start();
  Script("wait 0.3\ntap Down\nwait 0.3\ntap Down\nwait 0.3\ntap Down\nwait 0.3\nshot four\n"
         "press Esc\npress Down\nwait 0.2\nrelease Esc\nrelease Down\n");
  EXPECT_EQ(Run(menu::HelpScreen), -1);
  EXPECT_EQ(PageShown(ShotNamed("four")), 4);
  EXPECT_EQ(menu::HelpPage, 5);
  Shot now{machine::DisplayFrame(*m).indexes};
  EXPECT_EQ(PageShown(now), 4);
}

TEST_F(Help, EnterSpaceAndFireKeysOtherThanTheOnesConfiguredDoNothing) {
  Start();
  Script("wait 0.3\nshot first\ntap Enter\ntap Space\ntap A\nwait 0.3\nshot after\ntap Down\nwait 0.3\nshot second\n"
         "tap LCtrl\n");
  EXPECT_EQ(Run(menu::HelpScreen), -1);
  EXPECT_EQ(ShotNamed("after").pixels, ShotNamed("first").pixels);
  EXPECT_EQ(PageShown(ShotNamed("second")), 2);
  // Ctrl is the first fire key of the test settings: it closes the screen.
  EXPECT_GT(returned_ns, ShotNamed("second").at_ns);
}

// Frames in which only 'A' (65) has pixels: 2 x 2 in colour 65; 66 frames,
// so 'B' and everything after it have none.
std::vector<uint8_t> MarkupFrames() {
  std::vector<SpriteShape> shapes(66, SpriteShape{0, 0, 0});
  shapes[65] = {2, 2, 65};
  return Sprites(shapes);
}

std::vector<uint8_t> Spot() {
  test::Picture p;
  p.width = 4;
  p.height = 3;
  p.pixels.assign(12, 99);
  p.palette.assign(768, 7);
  return test::EncodePcx(p);
}

struct Probe {
  int x;
  int y;
  uint8_t colour;
};

struct MarkupCase {
  const char* name;
  std::string page;
  std::vector<Probe> probes;
};

std::string Lines(const std::string& line, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line;
  return out;
}

const MarkupCase kMarkupCases[] = {
    {"TextIsLeftAlignedOnePixelApartAndTwelveDown",
     "-AA\n-A\n",
     {{3, 30, 65}, {4, 31, 65}, {5, 30, 0}, {6, 30, 65}, {7, 31, 65}, {8, 30, 0}, {3, 42, 65}, {3, 41, 0}, {3, 29, 0}}},
    {"AnEmptyTextLineMovesSixDown", "-A\n-\n-A\n", {{3, 48, 65}, {3, 42, 0}, {3, 47, 0}}},
    {"AColourLineOffsetsEveryPixel", "#10\n-A\n#-1\n-A\n", {{3, 30, 75}, {3, 42, 64}}},
    {"AColourCodeTakesNoRoomAndWrapsPast255",
     "-A\xCD" "A\n-\xCA" "A\n",
     {{3, 30, 65}, {6, 30, 34}, {7, 31, 34}, {8, 30, 0}, {3, 42, 150}}},
    {"ACharacterWithoutAFrameDrawsNothingAndTakesOnePixel", "-BA\n-\xFF" "A\n",
     {{3, 30, 0}, {4, 30, 65}, {5, 31, 65}, {3, 42, 0}, {4, 42, 65}}},
    {"CommentsUnknownCommandsAndEmptyLinesDoNothing", "!A\nxA\n\n-A\n", {{3, 30, 65}, {3, 42, 0}}},
    {"ALineEndedWithCarriageReturnLosesItsLastCharacter", "-AA\r\n", {{3, 30, 65}, {6, 30, 0}}},
    // 80 characters with the command: 79 drawn, the last at 3 + 78 x 3.
    {"ALineIsCutAtEightyCharacters", "-" + std::string(100, 'A') + "\n", {{237, 30, 65}, {240, 30, 0}}},
    {"APictureIsPlacedByItsTopLeftCorner", "^100 050 SPOT.PCX\n-A\n",
     {{100, 50, 99}, {103, 52, 99}, {104, 50, 0}, {100, 53, 0}, {99, 50, 0}, {3, 30, 65}}},
    // " -5" is -5, a 16-bit 65531: far off the screen, and not wrapped
    // round to the end of the row above either.
    {"APictureAtANegativePositionIsNotDrawn", "^ -5 050 SPOT.PCX\n-A\n",
     {{1, 50, 0}, {315, 49, 0}, {318, 51, 0}, {3, 30, 65}}},
    // Only the first 30 lines count: the frames command after them would
    // stop the program, as its file is not in the bank.
    {"LinesPastTheThirtiethAreIgnored", Lines("!\n", 29) + "-A\n" + Lines("-A\n", 50) + "*NOPE.JFT\n",
     {{3, 30, 65}, {3, 42, 0}}},
};

class HelpMarkup : public screens_test::ScreensTest, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(HelpMarkup, DrawsThePageAsItsLinesSay) {
  data.SetEntry(kOrder, "CHAR12.JFT", MarkupFrames());
  data.SetEntry(kOrder, "SPOT.PCX", Spot());
  data.SetEntry(kOrder, "HELP1.INS", Text(GetParam().page), dcl::LiteralMode::Ascii);
  Start();
  Script("wait 0.5\nshot page\ntap Esc\n");
  ASSERT_EQ(Run(menu::HelpScreen), -1);
  const Shot& s = ShotNamed("page");
  for (const Probe& p : GetParam().probes) {
    EXPECT_EQ(s.at(p.x, p.y), p.colour) << "(" << p.x << ", " << p.y << ")";
  }
  // Placed pictures keep the page's palette.
  auto dac = machine::DisplayFrame(*m).dac;
  auto help_palette = test::PlaceholderPicture(5).palette;
  EXPECT_TRUE(std::equal(dac.begin(), dac.end(), help_palette.begin(), help_palette.end()));
}

INSTANTIATE_TEST_SUITE_P(Lines, HelpMarkup, ::testing::ValuesIn(kMarkupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Help, AFramesLineSwitchesTheFontForTheRestOfTheVisitOnly) {
  // The other frames: 'A' 4 x 4 in colour 77.
  std::vector<SpriteShape> other(66, SpriteShape{0, 0, 0});
  other[65] = {4, 4, 77};
  data.SetEntry(kOrder, "CHAR12.JFT", MarkupFrames());
  data.SetEntry(kOrder, "OTHER.JFT", Sprites(other));
  data.SetEntry(kOrder, "HELP1.INS", Text("-A\n"), dcl::LiteralMode::Ascii);
  data.SetEntry(kOrder, "HELP2.INS", Text("-A\n*OTHER.JFT\n-A\n"), dcl::LiteralMode::Ascii);
  data.SetEntry(kOrder, "HELP3.INS", Text("-A\n"), dcl::LiteralMode::Ascii);
  Start();
  Script("wait 0.3\ntap Down\nwait 0.3\nshot two\ntap Down\nwait 0.3\nshot three\ntap Up\nwait 0.3\nshot two-again\n"
         "tap Esc\n");
  ASSERT_EQ(Run(menu::HelpScreen), -1);
  const Shot& two = ShotNamed("two");
  EXPECT_EQ(two.at(3, 30), 65);
  EXPECT_EQ(two.at(5, 30), 0);
  EXPECT_EQ(two.at(3, 42), 77);
  EXPECT_EQ(two.at(6, 45), 77);
  const Shot& three = ShotNamed("three");
  EXPECT_EQ(three.at(3, 30), 77);
  EXPECT_EQ(three.at(6, 33), 77);
  // Back on page 2 its first line is drawn with the frames now loaded.
  EXPECT_EQ(ShotNamed("two-again").at(3, 30), 77);
  EXPECT_EQ(hw::HeapTotalFree(), mark_free);

  // Opened again, the screen starts with its own frames.
  shots.clear();
  mark_ns = m->now_ns();
  Script("wait 0.3\nshot one\ntap Esc\n");
  ASSERT_EQ(Run(menu::HelpScreen), -1);
  EXPECT_EQ(ShotNamed("one").at(3, 30), 65);
  EXPECT_EQ(ShotNamed("one").at(5, 30), 0);
}

TEST_F(Help, AMissingBankOrEntryStopsTheProgramNamingIt) {
  struct Case {
    const char* what;
    std::function<void(test::DataSet&)> change;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"bank", [](test::DataSet& d) { d.RemoveFile(kOrder); }, "", "Aborted: (255) order.-0 bank does not exist. (2)"},
      {"page", [](test::DataSet& d) { d.RemoveEntry(kOrder, "HELP5.INS"); },
       "wait 0.2\ntap Down\nwait 0.2\ntap Down\nwait 0.2\ntap Down\nwait 0.2\ntap Down\n",
       "Aborted: (255) File not found in bank: HELP5.INS"},
      {"placed picture",
       [](test::DataSet& d) { d.SetEntry(kOrder, "HELP1.INS", Text("-A\n^010 010 NOPE.PCX\n"), dcl::LiteralMode::Ascii); },
       "", "Aborted: (255) File not found in bank: NOPE.PCX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data = test::MinimalDataSet();
    c.change(data);
    Start();
    Script(c.script);
    EXPECT_EQ(Run(menu::HelpScreen), 255);
    auto lines = TextScreen();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string("  ") + c.message);  // from column 2
    EXPECT_EQ(m->EndCheck(), std::vector<std::string>{});
  }
}

TEST_F(Help, ANameOfControlBytesInAPageReachesTheHostsTerminalEscaped) {
  // A frames line naming ESC sequences and a bell: the stop's message holds
  // the name as the page gave it (upper-cased), and the line the host
  // prints for it holds no control byte.
  data.SetEntry(kOrder, "HELP1.INS", Text("*\x1B]0;x\x07\x1B[2J\x9B\n"), dcl::LiteralMode::Ascii);
  Start();
  EXPECT_EQ(Run(menu::HelpScreen), 255);
  auto lines = TextScreen();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "  Aborted: (255) File not found in bank: \x1B]0;X\x07\x1B[2J\x9B");
  EXPECT_EQ(host::PrintableScreenLine(lines[0]),
            "  Aborted: (255) File not found in bank: \\x1B]0;X\\x07\\x1B[2J\\x9B");
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(char(c));
  std::string printed = host::PrintableScreenLine(all);
  EXPECT_TRUE(std::all_of(printed.begin(), printed.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) << printed;
  EXPECT_NE(printed.find(" !\"#"), std::string::npos);
  EXPECT_NE(printed.find("}~\\x7F\\x80"), std::string::npos);
}

TEST_F(Help, FramesLargerThanTheFreeMemoryStopTheProgram) {
  // Four frames of 20004 bytes each; the 64 KB heap holds the font and
  // about two of them.
  data.SetEntry(kOrder, "CHAR12.JFT", Sprites(std::vector<SpriteShape>(4, SpriteShape{200, 100, 9})));
  machine::Options small;
  small.heap_kb = 64;
  Start(small);
  EXPECT_EQ(Run(menu::HelpScreen), 255);
  auto lines = TextScreen();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "error allocating memory for frames");
}

}  // namespace

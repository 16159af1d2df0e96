// The help screen (menu item 4) as a player meets it: thirteen pages of the
// data set turned with the arrows and the page keys, a frames line that
// changes the font of the pages drawn after it, a placed picture, and the
// bank's stop when the help bank is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "e2e/scenario.h"
#include "frame/frame.h"
#include "formats/pcx.h"

namespace {

const std::string kOrder = "order.-0";
// The frames the screen loads each time it opens.
const std::string kOpeningFrames = "CHAR12.JFT";

std::vector<std::string> PageLines(const test::Scenario& s, int page) {
  auto bytes = s.Entry(kOrder, "HELP" + std::to_string(page) + ".INS");
  std::vector<std::string> lines;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, 80));
  return lines;
}

bool IsColourCode(unsigned char c) { return c >= 0xC8 && c <= 0xCE; }

int ColourOffsetOf(unsigned char code) {
  static const int kOffsets[] = {0, 10, 85, 105, 110, 225, 245};
  return kOffsets[code - 0xC8];
}

// The first character a page draws that shows something, where it stands,
// and the frames file it is drawn with.
struct Glyph {
  bool found = false;
  std::string frames;
  int code = 0;
  int x = 0, y = 0, offset = 0;
  // Drawn before any frames line of its page: in the frames the page shown
  // before it left in use (the screen's own on the first page it shows).
  bool carried = false;
};

// What a visit to the help screen draws, page after page, as the pages of
// the data set say: only the frames in use and each page's first glyph.
class Visit {
 public:
  explicit Visit(const test::Scenario& s) : s_(s) {}

  const test::Sprite* Frame(const std::string& file, int code) {
    auto found = frames_.find(file);
    if (found == frames_.end()) found = frames_.emplace(file, test::ParseSprites(s_.Entry(kOrder, file))).first;
    return size_t(code) < found->second.size() ? &found->second[size_t(code)] : nullptr;
  }

  // Draws page n: its first glyph, and the frames in use after it.
  Glyph Draw(int n) {
    Glyph first;
    int y = 30, offset = 0;
    bool switched = false;
    for (const auto& line : PageLines(s_, n)) {
      if (line.empty()) continue;
      std::string rest = line.substr(1);
      switch (line[0]) {
        case '*':  // bank names are stored in capitals
          current_ = rest;
          for (char& ch : current_) ch = char(std::toupper(uint8_t(ch)));
          switched = true;
          break;
        case '#':
          offset = frame::TextToInt(rest);
          break;
        case '-':
          if (rest.empty()) {
            y += 6;
            break;
          }
          for (int x = 3; unsigned char c : rest) {
            if (IsColourCode(c)) {
              offset = ColourOffsetOf(c);
              continue;
            }
            const test::Sprite* sprite = Frame(current_, c);
            bool shows = sprite && std::any_of(sprite->pixels.begin(), sprite->pixels.end(),
                                               [](uint8_t p) { return p != 0; });
            if (shows && !first.found) first = {true, current_, c, x, y, offset, !switched};
            x += sprite ? sprite->width + 1 : 1;
          }
          y += 12;
          break;
      }
    }
    return first;
  }

  void Reopen() { current_ = kOpeningFrames; }

 private:
  const test::Scenario& s_;
  std::string current_ = kOpeningFrames;
  std::map<std::string, std::vector<test::Sprite>> frames_;
};

// Whether sprite `a` has an opaque pixel that `b` (when there is one) does
// not show in the same colour at the same place.
bool ShowsMore(const test::Sprite& a, const test::Sprite* b) {
  for (int r = 0; r < a.height; ++r)
    for (int c = 0; c < a.width; ++c) {
      uint8_t p = a.pixels[size_t(r) * size_t(a.width) + size_t(c)];
      if (p == 0) continue;
      if (!b || r >= b->height || c >= b->width || b->pixels[size_t(r) * size_t(b->width) + size_t(c)] != p) return true;
    }
  return false;
}

void OpenHelp(test::Scenario& s) {
  s.WaitForMenu();
  for (int i = 0; i < 4; ++i) s.Tap("Down");
  s.Tap("Enter").Wait(0.3);
}

TEST(HelpE2e, ThirteenPagesTurnForwardAndBackAndEscReturnsToTheMenu) {
  test::Scenario s;
  OpenHelp(s);
  s.Shot("fwd1", "help-1");
  for (int n = 2; n <= 13; ++n) {
    s.Tap(n % 2 ? "Down" : "PageDown").Shot("fwd" + std::to_string(n), "help-" + std::to_string(n));
  }
  s.Tap("PageDown").Tap("Right").Shot("past13");  // nothing after the last page
  for (int n = 12; n >= 1; --n) s.Tap(n % 2 ? "Up" : "PageUp").Shot("back" + std::to_string(n));
  s.Tap("PageUp").Tap("Left").Shot("before1");  // nothing before the first
  s.Tap("Enter").Tap("Space").Shot("still1");   // no keys of this screen
  s.Line("tap Esc").Wait(0.1).Shot("menu").Wait(0.2);
  // Opened again: page 1 in the screen's own frames.
  s.Tap("Enter").Wait(0.3).Shot("again");
  s.Tap("Esc");
  for (int i = 0; i < 4; ++i) s.Tap("Up");
  s.Tap("Enter");
  auto run = s.Run(test::WithoutTrace());
  ASSERT_EQ(run.exit_code, 0) << run.err;

  // Each shot shows its page's first glyph in the frames in use when the
  // page was drawn, and the arrows towards the pages there are.
  Visit visit(s);
  std::map<std::string, Glyph> glyphs;
  std::vector<std::pair<std::string, int>> shown;
  for (int n = 1; n <= 13; ++n) shown.push_back({"fwd" + std::to_string(n), n});
  for (int n = 12; n >= 1; --n) shown.push_back({"back" + std::to_string(n), n});
  for (const auto& [name, page] : shown) {
    SCOPED_TRACE(name);
    auto shot = run.ShotNamed(name);
    Glyph g = glyphs[name] = visit.Draw(page);
    ASSERT_TRUE(g.found) << "page " << page << " of the data set shows no text";
    EXPECT_TRUE(test::SpriteDrawn(shot, *visit.Frame(g.frames, g.code), g.x, g.y, g.offset))
        << "character " << g.code << " of " << g.frames << " at (" << g.x << ", " << g.y << ")";
    EXPECT_EQ(test::LeftArrowShown(shot), page > 1);
    EXPECT_EQ(test::RightArrowShown(shot), page < 13);
  }
  EXPECT_TRUE(run.ShotNamed("past13").pixels == run.ShotNamed("fwd13").pixels);
  EXPECT_TRUE(run.ShotNamed("before1").pixels == run.ShotNamed("back1").pixels);
  EXPECT_TRUE(run.ShotNamed("still1").pixels == run.ShotNamed("back1").pixels);

  // A frames line changes the pages shown after it, earlier ones seen
  // again included, until the screen is left: some pages draw their first
  // character in frames another page switched to (checked above), a
  // character the screen's own frames would draw otherwise.
  int carried = 0;
  for (const auto& [name, page] : shown) {
    const Glyph& g = glyphs[name];
    if (!g.carried || g.frames == kOpeningFrames) continue;
    ++carried;
    EXPECT_TRUE(ShowsMore(*visit.Frame(g.frames, g.code), visit.Frame(kOpeningFrames, g.code)))
        << "character " << g.code << " of " << g.frames << " looks the same in " << kOpeningFrames;
  }
  EXPECT_GT(carried, 0) << "no page of the data set is drawn in frames an earlier page switched to";
  if (glyphs["back1"].frames != glyphs["fwd1"].frames) {
    EXPECT_TRUE(run.ShotNamed("back1").pixels != run.ShotNamed("fwd1").pixels);
  }
  // Opened again, the screen starts from its own frames.
  visit.Reopen();
  Glyph first = visit.Draw(1);
  auto again = run.ShotNamed("again");
  EXPECT_TRUE(test::SpriteDrawn(again, *visit.Frame(first.frames, first.code), first.x, first.y, first.offset));
  EXPECT_TRUE(again.pixels == run.ShotNamed("fwd1").pixels);

  // Esc brings the menu back with the bar on item 4.
  EXPECT_EQ(test::HighlightedItem(run.ShotNamed("menu")), 4);
}

TEST(HelpE2e, APlacedPictureStandsWhereItsLineSays) {
  test::Scenario s;
  // The first picture line of the data set's pages: columns 1-3 x, 5-7 y,
  // 9-20 the name.
  int page = 0, x = 0, y = 0;
  std::string name;
  for (int n = 1; n <= 13 && !page; ++n)
    for (const auto& line : PageLines(s, n))
      if (line.size() > 9 && line[0] == '^') {
        page = n;
        x = frame::TextToInt(line.substr(1, 3));
        y = frame::TextToInt(line.substr(5, 3));
        name = line.substr(9, 12);
        break;
      }
  ASSERT_GT(page, 0) << "the data set's help pages place no picture";
  OpenHelp(s);
  for (int n = 2; n <= page; ++n) s.Tap("PageDown");
  s.Shot("page").Tap("PageDown").Shot("next");
  // Opened at 4.2 s, closed with Esc 0.3 s a tap later.
  const double open_s = 4.2, close_s = 4.8 + 0.3 * page;
  s.Tap("Esc").Tap("Esc").Tap("Space");
  auto run = s.Run();
  ASSERT_EQ(run.exit_code, 6) << run.err;
  // The pages are drawn while on view: the display is never turned off
  // while the screen is open, only for the menu's picture after it.
  auto display_off = run.Times("int", "10 ax=1201 bl=36");
  EXPECT_EQ(std::count_if(display_off.begin(), display_off.end(),
                          [&](uint64_t t) { return t > open_s * 1e9 && t < close_s * 1e9; }),
            0);
  EXPECT_EQ(std::count_if(display_off.begin(), display_off.end(),
                          [&](uint64_t t) { return t > close_s * 1e9 && t < close_s * 1e9 + 0.1e9; }),
            1);
  EXPECT_TRUE(s.PictureShownAt(run.ShotNamed("page"), kOrder, name, x, y)) << name << " at (" << x << ", " << y << ")";
  // The next page clears it away (unless that page places it there again).
  bool placed_again = false;
  if (page < 13)
    for (const auto& line : PageLines(s, page + 1))
      placed_again |= line.size() > 9 && line[0] == '^' && frame::TextToInt(line.substr(1, 3)) == x &&
                      frame::TextToInt(line.substr(5, 3)) == y && line.substr(9, 12) == name;
  if (page < 13 && !placed_again) {
    EXPECT_FALSE(s.PictureShownAt(run.ShotNamed("next"), kOrder, name, x, y));
  }
  // Its own palette is not loaded: the screen keeps the help picture's.
  auto palette = formats::pcx::PaletteOf(s.Entry(kOrder, "HELP.PCX"));
  auto dac = run.ShotNamed("page").dac;
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), dac.begin(), dac.end()));
}

TEST(HelpE2e, WithoutTheHelpBankOpeningHelpStopsWith255) {
  test::Scenario s("no-order");
  OpenHelp(s);
  auto run = s.Run(test::WithoutTrace());
  EXPECT_EQ(run.exit_code, 255) << run.err;
  EXPECT_NE(run.out.find("Aborted: (255) order.-0 bank does not exist. (2)"), std::string::npos) << run.out;
}

}  // namespace

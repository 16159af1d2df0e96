// FillBox and FrameBox.
#include "graphics_fixture.h"

namespace {

using gfx_test::GraphicsTest;

// None of the fills and frames below draws with 0xEE, so a written pixel can be told from an
// untouched one even where the fill colour is 0.
constexpr uint8_t kBackground = 0xEE;

class Boxes : public GraphicsTest {
 protected:
  // Fills both whole 64 KB pages, so a write past the 64000 screen bytes shows up too.
  void Begin(uint8_t card) {
    StartInMode13(card);
    for (int page = 0; page < 2; ++page)
      for (uint32_t i = 0; i < 65536; ++i) m->vga->PokeVideo(uint32_t(page) * 65536 + i, kBackground);
  }
  // The pixels of a page that are not background, as (x, y) pairs; bytes
  // beyond the 64000 of the screen count as y = 200 and more.
  std::vector<std::pair<int, int>> Changed(int page) const {
    std::vector<std::pair<int, int>> out;
    // Offsets are visited in ascending order, which yields pixels row by row as Rect does, so the
    // two lists compare directly. Offset 6401 gives (1, 20).
    for (uint32_t i = 0; i < 65536; ++i)
      if (Video(uint32_t(page) * 65536 + i) != kBackground) out.push_back({int(i % 320), int(i / 320)});
    return out;
  }
  // Both corners are included, so a FillBox expectation passes x2 - 1 here.
  static std::vector<std::pair<int, int>> Rect(int x1, int y1, int x2, int y2) {
    std::vector<std::pair<int, int>> out;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) out.push_back({x, y});
    return out;
  }
};

TEST_F(Boxes, FillBoxCoversColumnsUpToButNotX2OnBothPages) {
  struct Case {
    uint8_t card;
    bool page1;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.card));
    Begin(c.card);
    graphics::FillBox(1, 20, 320, 198, 0);
    auto expect = Rect(1, 20, 319, 198);
    EXPECT_EQ(Changed(0), expect);
    const std::vector<std::pair<int, int>> none;
    EXPECT_EQ(Changed(1), c.page1 ? expect : none);
    // Page 1 stays selected for drawing on the two-page cards.
    EXPECT_EQ(m->vga->bank(), c.page1 ? 1 : 0);
  }
}

// In 16 bits, 10 - 30 is 65516, so an unchecked row length would spill over most of a page.
// Changed also looks beyond row 199, which catches fills not cut at the bottom edge.
TEST_F(Boxes, EmptyAndOffScreenFillsChangeNothingOutsideTheScreen) {
  struct Case {
    const char* what;
    uint16_t x1, y1, x2, y2;
    std::vector<std::pair<int, int>> expect;
  } cases[] = {
      {"x1 = x2", 10, 10, 10, 20, {}},
      {"y2 < y1", 10, 20, 30, 10, {}},
      {"x2 < x1: no wrapped 16-bit length", 30, 10, 10, 20, {}},
      {"one row", 5, 7, 8, 7, Rect(5, 7, 7, 7)},
      {"past the right and bottom edges", 300, 190, 400, 300, Rect(300, 190, 319, 199)},
      {"entirely off the screen", 320, 200, 400, 210, {}},
      {"the 16-bit extremes", 0, 199, 65535, 65535, Rect(0, 199, 319, 199)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Begin(0);
    graphics::FillBox(c.x1, c.y1, c.x2, c.y2, 0x42);
    EXPECT_EQ(Changed(0), c.expect);
    EXPECT_EQ(Changed(1), c.expect);
    EXPECT_EQ(m->vga->bank(), 1);  // the pages are still selected
  }
}

TEST_F(Boxes, FrameBoxDrawsAClosedOutline) {
  // Keeps the points of the full rectangle that lie on an edge: for 11 x 11, 121 less the inner 81
  // leaves 40.
  auto border = [](int x1, int y1, int x2, int y2) {
    std::vector<std::pair<int, int>> out;
    for (auto p : Rect(x1, y1, x2, y2))
      if (p.first == x1 || p.first == x2 || p.second == y1 || p.second == y2) out.push_back(p);
    return out;
  };
  struct Case {
    const char* what;
    uint16_t x1, y1, x2, y2;
    std::vector<std::pair<int, int>> expect;
  } cases[] = {
      {"the 40 border pixels of an 11 x 11 square", 10, 10, 20, 20, border(10, 10, 20, 20)},
      {"x1 = x2: a vertical line", 30, 5, 30, 9, Rect(30, 5, 30, 9)},
      {"y1 = y2: a line including column x2", 30, 5, 34, 5, Rect(30, 5, 34, 5)},
      {"the menu bar of item 0", 115, 41, 235, 54, border(115, 41, 235, 54)},
      {"cut at the right and bottom", 310, 195, 330, 205, [] {
         // The right and bottom edges fall outside the screen, so just the left column and top row
         // remain: 5 + 10 - 1 = 14 pixels.
         std::vector<std::pair<int, int>> out;
         for (auto p : Rect(310, 195, 319, 199))
           if (p.first == 310 || p.second == 195) out.push_back(p);
         return out;
       }()},
      {"x2 < x1: the two columns only", 20, 5, 10, 6, {{10, 5}, {20, 5}, {10, 6}, {20, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Begin(2);
    graphics::FrameBox(c.x1, c.y1, c.x2, c.y2, 0x42);
    auto changed = Changed(0);
    // Both lists are put in row, then column order, so a case may list its pixels in any order.
    std::sort(changed.begin(), changed.end(), [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    auto expect = c.expect;
    std::sort(expect.begin(), expect.end(), [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    EXPECT_EQ(changed, expect);
  }
}

TEST_F(Boxes, FrameBoxDrawsOnThePageFillBoxLeftSelected) {
  Begin(0);
  // The box has x1 = x2, so it paints no pixel yet still leaves page 1 selected; the outline alone
  // accounts for the 40 pixels.
  graphics::FillBox(0, 0, 0, 0, 1);  // selects page 0, then page 1
  graphics::FrameBox(10, 10, 20, 20, 0x42);
  EXPECT_TRUE(Changed(0).empty());
  EXPECT_EQ(Changed(1).size(), 40u);
}

}  // namespace

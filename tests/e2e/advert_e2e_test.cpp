// The advert screen (menu item 5): five pictures turned like the help pages.
#include <gtest/gtest.h>

#include "e2e/scenario.h"
#include "formats/pcx.h"

namespace {

// Every pixel but the arrows' corner is the picture's.
int PixelsOffPicture(const test::Shot& shot, const std::vector<uint8_t>& picture) {
  int differs = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      differs += !(x >= 300 && y >= 190) && shot.At(x, y) != picture[size_t(y) * 320 + size_t(x)];
  return differs;
}

TEST(AdvertE2e, FivePicturesTurnWithArrowsAndNoRebuildAtTheEnds) {
  test::Scenario s;
  s.WaitForMenu();
  for (int i = 0; i < 5; ++i) s.Tap("Down");
  s.Tap("Enter").Shot("a1", "advert-1");
  s.Tap("Up").Tap("PageUp").Tap("Left");  // nothing before the first
  s.Tap("PageDown").Shot("a2", "advert-2");
  s.Tap("Down").Shot("a3", "advert-3").Tap("Right").Shot("a4", "advert-4");
  s.Tap("Enter").Tap("Space");  // no keys of this screen
  s.Tap("PageDown").Shot("a5", "advert-5");
  s.Tap("Down").Tap("PageDown");  // nothing after the last
  s.Line("tap Esc").Wait(0.05).Shot("menu").Wait(0.2);
  // Opened again it starts from the first picture; Esc with Page Down held
  // closes without showing the next one.
  s.Tap("Enter").Shot("again");
  s.Press("PageDown").Press("Esc").Wait(0.1).Release("Esc").Release("PageDown").Wait(0.3);
  s.Tap("Esc").Tap("Space");
  auto run = s.Run();
  EXPECT_EQ(run.exit_code, 6) << run.err;

  struct Expect {
    const char* shot;
    int picture;
    bool left, right;
  } pages[] = {
      {"a1", 1, false, true}, {"a2", 2, true, true}, {"a3", 3, true, true}, {"a4", 4, true, true}, {"a5", 5, true, false},
      {"again", 1, false, true},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.shot);
    auto shot = run.ShotNamed(p.shot);
    auto entry = s.Entry("VORNE.-0", "ADVERT." + std::to_string(p.picture));
    EXPECT_EQ(PixelsOffPicture(shot, s.Picture("ADVERT." + std::to_string(p.picture))), 0);
    EXPECT_EQ(test::LeftArrowShown(shot), p.left);
    EXPECT_EQ(test::RightArrowShown(shot), p.right);
    // Each picture with its own palette, no fade.
    auto palette = formats::pcx::PaletteOf(entry);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), shot.dac.begin()));
  }

  // Back in the menu at once with the menu picture's own palette and the
  // lit colours on; the bar on item 5 (the Esc that closed the screen did
  // not move it to 6).
  auto menu = run.ShotNamed("menu");
  EXPECT_EQ(test::HighlightedItem(menu), 5);
  EXPECT_EQ(menu.Colour(115), (std::vector<uint8_t>{52, 52, 63}));
  auto palette = formats::pcx::PaletteOf(s.Entry("VORNE.-0", "LUMATIX.PCX"));
  for (int i = 0; i < 768; ++i)
    if (i / 3 < 112 || i / 3 > 117) {
      EXPECT_EQ(menu.dac[size_t(i)], palette[size_t(i)]) << i;
    }

  // Every picture is built with the display off: the start-up, pages 1..5,
  // the menu, page 1 again, the menu. A rebuild at an end, or page 2 drawn
  // before the close, would add one.
  EXPECT_EQ(run.Times("int", "10 ax=1201 bl=36").size(), 9u);
}

}  // namespace

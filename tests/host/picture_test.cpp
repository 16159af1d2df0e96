// The pointer's place on the window's picture as the mouse driver's pixel:
// through a high-density output, beside a letterboxed picture (the nearest
// edge), and nothing where there is no picture.
#include <gtest/gtest.h>

#include "host/picture.h"

namespace {

TEST(PointerOnPicture, MapsThePointerThroughTheFittedPicture) {
  const struct {
    const char* what;
    int x, y, win_w, win_h, out_w, out_h, frame_w;
    bool whole;
    int px, py;
  } cases[] = {
      {"the middle", 320, 240, 640, 480, 640, 480, 320, true, 160, 100},
      {"the last pixel", 639, 479, 640, 480, 640, 480, 320, true, 319, 199},
      {"a high-density output", 320, 240, 640, 480, 1280, 960, 320, true, 160, 100},
      {"left of a centred picture", 100, 240, 1000, 480, 1000, 480, 320, true, 0, 100},
      {"right of it", 990, 10, 1000, 480, 1000, 480, 320, true, 319, 4},
      {"on it, at its middle", 500, 240, 1000, 480, 1000, 480, 320, true, 160, 100},
      {"filled (smooth) in a wide window", 500, 0, 1000, 480, 1000, 480, 320, false, 160, 0},
      {"a 640-wide frame", 320, 240, 1280, 960, 1280, 960, 640, true, 80, 50},
  };
  for (const auto& c : cases) {
    auto pixel = host::PointerOnPicture(c.x, c.y, c.win_w, c.win_h, c.out_w, c.out_h, c.frame_w, c.whole);
    ASSERT_TRUE(pixel) << c.what;
    EXPECT_EQ(*pixel, (host::PointerPixel{c.px, c.py})) << c.what << ": " << pixel->x << "," << pixel->y;
  }
  EXPECT_FALSE(host::PointerOnPicture(0, 0, 0, 0, 0, 0, 320, true));
}

}  // namespace

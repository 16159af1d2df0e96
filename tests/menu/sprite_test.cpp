// The clipped transparent copy the help frames and the score glyphs share,
// on a plain screen buffer.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "menu/sprite.h"

namespace {

// No case writes 9: their colours are 0 to 5 and 252 to 255. A pixel left alone can therefore be
// told from one drawn as colour 0.
constexpr uint8_t kUntouched = 9;

struct Pixel {
  int x, y;
  uint8_t colour;
};

// The sprite starts with its width and height as 16-bit little-endian words, so pixels begin at
// byte 4. The position is that of its top left corner and may be negative.
struct CopyCase {
  const char* name;
  std::vector<uint8_t> sprite;
  int32_t x, y;
  uint8_t offset;
  std::vector<Pixel> written;  // every pixel the copy changes
};

// 3 x 2: 1 0 2 / 3 4 5, the 0 transparent.
const std::vector<uint8_t> kSprite = {3, 0, 2, 0, 1, 0, 2, 3, 4, 5};

// In the offset case 5 + 251 wraps to 0 and is still drawn, because only a 0 stored in the sprite
// is transparent, not a 0 that the sum gives.
const CopyCase kCases[] = {
    {"AtTheTopLeft", kSprite, 0, 0, 0, {{0, 0, 1}, {2, 0, 2}, {0, 1, 3}, {1, 1, 4}, {2, 1, 5}}},
    {"RowsAre320BytesApart", kSprite, 317, 10, 0, {{317, 10, 1}, {319, 10, 2}, {317, 11, 3}, {318, 11, 4}, {319, 11, 5}}},
    {"LeftAndAboveTheScreenAreDropped", kSprite, -1, -1, 0, {{0, 0, 4}, {1, 0, 5}}},
    {"RightAndBelowTheScreenAreDropped", kSprite, 318, 199, 0, {{318, 199, 1}}},
    {"WhollyOffTheScreenDrawsNothing", kSprite, 320, 0, 0, {}},
    {"BelowTheScreenDrawsNothing", kSprite, 0, 200, 0, {}},
    {"FarLeftDrawsNothing", kSprite, -3, 5, 0, {}},
    {"TheOffsetWrapsAndLeavesTransparentPixels", kSprite, 0, 0, 251,
     {{0, 0, 252}, {2, 0, 253}, {0, 1, 254}, {1, 1, 255}, {2, 1, 0}}},
    {"PixelsTheBytesDoNotHoldAreNotDrawn", {3, 0, 2, 0, 1, 0, 2, 3}, 0, 0, 0, {{0, 0, 1}, {2, 0, 2}, {0, 1, 3}}},
    {"AHeaderCutShortDrawsNothing", {3, 0, 2}, 0, 0, 0, {}},
    {"AnEmptySpriteDrawsNothing", {0, 0, 0, 0}, 0, 0, 0, {}},
};

class SpriteCopy : public ::testing::TestWithParam<CopyCase> {};

// The whole screen is compared, so a stray write far from the sprite fails too.
TEST_P(SpriteCopy, WritesExactlyTheVisibleOpaquePixels) {
  std::array<uint8_t, graphics::kScreenBytes> screen;
  screen.fill(kUntouched);
  const CopyCase& c = GetParam();
  menu::DrawSprite(screen, c.sprite, c.x, c.y, c.offset);
  std::array<uint8_t, graphics::kScreenBytes> expected;
  expected.fill(kUntouched);
  for (const Pixel& p : c.written) expected[size_t(p.y) * 320 + size_t(p.x)] = p.colour;
  for (size_t i = 0; i < screen.size(); ++i) {
    EXPECT_EQ(screen[i], expected[i]) << "(" << i % 320 << ", " << i / 320 << ")";
  }
}

// The case names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Copies, SpriteCopy, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

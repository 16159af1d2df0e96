// The encoders the builder writes the stored formats with, read back by the
// program's decoders.
#include <gtest/gtest.h>

#include <array>

#include "formats/frames_encode.h"
#include "formats/pcx_encode.h"
#include "formats/scores_encode.h"
#include "graphics/pcx.h"

namespace {

std::vector<uint8_t> Palette() {
  std::vector<uint8_t> palette(768);
  for (size_t i = 0; i < 768; ++i) palette[i] = uint8_t(i % 64);
  return palette;
}

TEST(PcxEncoder, PicturesComeBackPixelForPixel) {
  // Rows that end in a run, runs longer than one code holds, single pixels
  // of colours C0h and above (which must be written as runs), an odd width.
  const struct {
    uint16_t width, height;
    std::vector<uint8_t> row;  // repeated on every row, shifted by the row number
  } cases[] = {
      {15, 3, {1, 2, 3, 0xC0, 0xC0, 0xFF, 7, 7, 7, 7, 7, 7, 7, 0xC1, 0}},
      {130, 2, std::vector<uint8_t>(130, 0xEE)},
      {64, 2, std::vector<uint8_t>(64, 5)},
      {1, 1, {0xC5}},
  };
  const auto palette = Palette();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    std::vector<uint8_t> pixels;
    for (uint16_t y = 0; y < c.height; ++y)
      for (uint16_t x = 0; x < c.width; ++x) pixels.push_back(uint8_t(c.row[x] + (c.row[x] >= 0xC0 ? 0 : y)));
    const auto pcx = formats::EncodePcx({c.width, c.height, pixels, palette});
    ASSERT_FALSE(pcx.empty());
    EXPECT_EQ(pcx[66] | pcx[67] << 8, c.width);  // bytes per line: no padding
    EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
    std::array<uint8_t, graphics::kScreenBytes> screen{};
    ASSERT_EQ(graphics::pcx::DecodePictureAt(pcx, screen, 10, 20), graphics::pcx::Status::kComplete);
    for (uint16_t y = 0; y < c.height; ++y)
      for (uint16_t x = 0; x < c.width; ++x)
        ASSERT_EQ(screen[size_t(20 + y) * 320 + 10 + x], pixels[size_t(y) * c.width + x]) << x << "," << y;
    const auto back = graphics::pcx::PaletteOf(pcx);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), palette.begin()));
  }
}

TEST(PcxEncoder, RefusesWhatItCannotWriteFaithfully) {
  const auto palette = Palette();
  std::vector<uint8_t> bright = palette;
  bright[5] = 64;  // above the DAC's 6 bits
  const std::vector<uint8_t> pixels(6, 1);
  EXPECT_TRUE(formats::EncodePcx({3, 2, pixels, bright}).empty());
  EXPECT_TRUE(formats::EncodePcx({3, 3, pixels, palette}).empty());
  EXPECT_TRUE(formats::EncodePcx({0, 0, {}, palette}).empty());
  EXPECT_TRUE(formats::EncodePcx({3, 2, pixels, std::span(palette).first(767)}).empty());
}

TEST(SpriteEncoders, FramesAndFontsAreBackToBackRecords) {
  const std::vector<formats::Sprite> sprites = {{2, 1, {7, 8}}, {1, 3, {1, 0, 2}}};
  EXPECT_EQ(formats::EncodeFrames(sprites), (std::vector<uint8_t>{2, 0, 1, 0, 7, 8, 1, 0, 3, 0, 1, 0, 2}));
  // A frame whose pixels do not match its size, or whose record is too big
  // for the loader's 16-bit size, is refused.
  EXPECT_TRUE(formats::EncodeFrames(std::vector<formats::Sprite>{{2, 2, {1, 2, 3}}}).empty());
  EXPECT_TRUE(formats::EncodeFrames(std::vector<formats::Sprite>{{256, 256, std::vector<uint8_t>(65536)}}).empty());
  std::vector<formats::Glyph8x8> glyphs(2);
  glyphs[1][63] = 9;
  const auto font = formats::EncodeFont8x8(glyphs);
  ASSERT_EQ(font.size(), 128u);
  EXPECT_EQ(font[127], 9);
}

TEST(RecordEncoders, ScoreChecksAndScrambledSlots) {
  const auto entry = formats::MakeScoreEntry("ZOE\xFF", 42, 2, 10);
  EXPECT_EQ(entry.NameLength, 4);
  EXPECT_EQ(int32_t{entry.NameCheck}, 'Z' + 'O' + 'E' + 255);  // bytes count as 0..255
  EXPECT_EQ(entry.Progress, 0x2A);
  EXPECT_EQ(formats::MakeScoreEntry("ELEVENCHARS", 1, 0, 0).NameLength, 10);

  formats::SettingsRecord settings{};
  settings.ProgressMajor = 3;
  const auto bytes = formats::SlotFileBytes(formats::MakeSlotRecord("AB", settings), 0x5A);
  ASSERT_EQ(bytes.size(), 74u);
  EXPECT_EQ(bytes[0], 2 ^ 0x5A);
  EXPECT_EQ(bytes[1], 'A' ^ 0x5A);
  EXPECT_EQ(bytes[40], 3 ^ 0x5A);
  EXPECT_EQ(bytes[73], 0x5A);
}

}  // namespace

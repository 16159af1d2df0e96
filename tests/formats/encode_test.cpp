// The encoders the builder writes the stored formats with, read back by the
// program's decoders.
#include <gtest/gtest.h>

#include <array>

#include "formats/frames_encode.h"
#include "formats/pcx_encode.h"
#include "formats/scores_encode.h"
#include "formats/pcx.h"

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
    std::vector<uint8_t> pcx(formats::PcxSizeBound(c.width, c.height));
    pcx.resize(formats::EncodePcx({c.width, c.height, pixels, palette}, pcx));
    ASSERT_FALSE(pcx.empty());
    EXPECT_EQ(pcx[66] | pcx[67] << 8, c.width);  // bytes per line: no padding
    EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
    std::array<uint8_t, formats::kScreenBytes> screen{};
    ASSERT_EQ(formats::pcx::DecodePictureAt(pcx, screen, 10, 20), formats::pcx::Status::kComplete);
    for (uint16_t y = 0; y < c.height; ++y)
      for (uint16_t x = 0; x < c.width; ++x)
        ASSERT_EQ(screen[size_t(20 + y) * 320 + 10 + x], pixels[size_t(y) * c.width + x]) << x << "," << y;
    const auto back = formats::pcx::PaletteOf(pcx);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), palette.begin()));
  }
}

TEST(PcxEncoder, RefusesWhatItCannotWriteFaithfully) {
  const auto palette = Palette();
  std::vector<uint8_t> bright = palette;
  bright[5] = 64;  // above the DAC's 6 bits
  const std::vector<uint8_t> pixels(6, 1);
  std::vector<uint8_t> out(formats::PcxSizeBound(3, 3));
  EXPECT_EQ(formats::EncodePcx({3, 2, pixels, bright}, out), 0u);
  EXPECT_EQ(formats::EncodePcx({3, 3, pixels, palette}, out), 0u);
  EXPECT_EQ(formats::EncodePcx({0, 0, {}, palette}, out), 0u);
  EXPECT_EQ(formats::EncodePcx({3, 2, pixels, std::span(palette).first(767)}, out), 0u);
  // Two rows of a run each: 128 + 2 x 2 + 769 bytes, and not one fewer.
  const size_t size = formats::EncodePcx({3, 2, pixels, palette}, out);
  EXPECT_EQ(size, 128u + 4u + 769u);
  EXPECT_EQ(formats::EncodePcx({3, 2, pixels, palette}, std::span(out).first(size - 1)), 0u);
  EXPECT_EQ(formats::EncodePcx({3, 2, pixels, palette}, std::span(out).first(size)), size);
}

TEST(SpriteEncoders, FramesAndFontsAreBackToBackRecords) {
  const std::vector<uint8_t> a = {7, 8}, b = {1, 0, 2};
  const std::vector<formats::SpriteView> sprites = {{2, 1, a}, {1, 3, b}};
  const std::vector<uint8_t> expected = {2, 0, 1, 0, 7, 8, 1, 0, 3, 0, 1, 0, 2};
  ASSERT_EQ(formats::FramesSize(sprites), expected.size());
  std::vector<uint8_t> out(expected.size());
  EXPECT_EQ(formats::EncodeFrames(sprites, out), expected.size());
  EXPECT_EQ(out, expected);
  EXPECT_EQ(formats::EncodeFrames(sprites, std::span(out).first(expected.size() - 1)), 0u);
  // A frame whose pixels do not match its size, or whose record is too big
  // for the loader's 16-bit size, is refused.
  const std::vector<uint8_t> three(3), big(65532);
  EXPECT_EQ(formats::FramesSize(std::vector<formats::SpriteView>{{2, 2, three}}), 0u);
  EXPECT_EQ(formats::FramesSize(std::vector<formats::SpriteView>{{2, 32766, big}}), 0u);
  const std::vector<uint8_t> biggest(65530);
  EXPECT_EQ(formats::FramesSize(std::vector<formats::SpriteView>{{2, 32765, biggest}}), 65534u);
  std::vector<formats::Glyph8x8> glyphs(2);
  glyphs[1][63] = 9;
  std::vector<uint8_t> font(128);
  ASSERT_EQ(formats::EncodeFont8x8(glyphs, font), 128u);
  EXPECT_EQ(font[127], 9);
  EXPECT_EQ(formats::EncodeFont8x8(glyphs, std::span(font).first(127)), 0u);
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

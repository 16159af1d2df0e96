// Pictures written by an independent PCX writer (ImageMagick's convert)
// decode to exactly the pixels and colours they were made from.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "formats/pcx.h"
#include "graphics_fixture.h"
#include "host/screenshot.h"

namespace {

using gfx_test::GraphicsTest;

bool HaveImageMagick() {
  std::FILE* p = ::popen("convert -version 2>/dev/null", "r");
  if (!p) return false;
  char buffer[256] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, p);
  ::pclose(p);
  return std::string(buffer, n).find("Version: ImageMagick") != std::string::npos;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A picture as palette indexes and a 6-bit palette.
struct Source {
  int width, height;
  std::vector<uint8_t> indexes;
  graphics::Palette palette;
  std::array<uint8_t, 3> Colour(size_t i) const {
    uint8_t c = indexes[i];
    return {palette[c * 3], palette[c * 3 + 1], palette[c * 3 + 2]};
  }
};

// Written as a PPM with 8-bit components (the 6-bit value x 4), then turned
// into a 256-colour PCX whose resolution fields carry the size, as the
// program's pictures do.
std::vector<uint8_t> ConvertToPcx(const Source& s, const test::ScratchDir& dir) {
  {
    std::ofstream ppm(dir / "source.ppm", std::ios::binary);
    ppm << "P6\n" << s.width << " " << s.height << "\n255\n";
    for (size_t i = 0; i < s.indexes.size(); ++i)
      for (uint8_t c : s.Colour(i)) ppm.put(char(c * 4));
  }
  std::string command = "convert " + (dir / "source.ppm").string() + " -density " + std::to_string(s.width) + "x" +
                        std::to_string(s.height) + " -units PixelsPerInch -type Palette pcx:" +
                        (dir / "picture.pcx").string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFile(dir / "picture.pcx");
}

TEST_F(GraphicsTest, FullScreenPictureFromImageMagickMatchesItsSourceInTheScreenshot) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  Source s{320, 200, std::vector<uint8_t>(64000), {}};
  // 256 different colours, long runs and single pixels.
  for (int i = 0; i < 256; ++i) {
    s.palette[i * 3] = uint8_t(i / 4);
    s.palette[i * 3 + 1] = uint8_t(i % 64);
    s.palette[i * 3 + 2] = uint8_t(63 - (i * 5) % 64);
  }
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) s.indexes[y * 320 + x] = uint8_t(y < 100 ? (x / 40 + y) * 7 : (x * 3 + y * 11) % 256);
  auto pcx = ConvertToPcx(s, dir);
  ASSERT_GT(pcx.size(), 128u + 769u);
  StartInMode13(0);
  WriteBank({{"LUMATIX.PCX", pcx}});
  graphics::ShowPicture("lumatix.pcx");
  std::string error;
  ASSERT_TRUE(host::WriteScreenshot(*m, dir / "shot.raw", error)) << error;
  auto raw = ReadFile(dir / "shot.raw");
  ASSERT_EQ(raw.size(), 64000u + 768u);
  int wrong = 0;
  for (size_t i = 0; i < 64000; ++i) {
    std::array<uint8_t, 3> shown = {raw[64000 + raw[i] * 3], raw[64000 + raw[i] * 3 + 1], raw[64000 + raw[i] * 3 + 2]};
    if (shown != s.Colour(i) && wrong++ < 5) ADD_FAILURE() << "pixel " << i % 320 << "," << i / 320;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PcxCrossCheck, SmallPictureFromImageMagickDecodesAtItsPlace) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  test::ScratchDir dir;
  // An even width: ImageMagick pads odd rows to an even byte count, which
  // the program (like the pictures it was made for) does not expect.
  Source s{40, 30, std::vector<uint8_t>(40 * 30), {}};
  for (int i = 0; i < 50; ++i) {
    s.palette[i * 3] = uint8_t(i);
    s.palette[i * 3 + 1] = uint8_t(63 - i);
    s.palette[i * 3 + 2] = uint8_t(i % 7 * 9);
  }
  for (size_t i = 0; i < s.indexes.size(); ++i) s.indexes[i] = uint8_t((i / 3 + i % 40) % 50);
  auto pcx = ConvertToPcx(s, dir);
  std::array<uint8_t, 64000> screen;
  screen.fill(0xEE);
  EXPECT_EQ(formats::pcx::DecodePictureAt(pcx, screen, 100, 50), formats::pcx::Status::kComplete);
  auto palette = formats::pcx::PaletteOf(pcx);
  int wrong = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t c = screen[(50 + y) * 320 + 100 + x];
      std::array<uint8_t, 3> shown = {palette[c * 3], palette[c * 3 + 1], palette[c * 3 + 2]};
      wrong += shown != s.Colour(size_t(y) * 40 + x);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(screen[50 * 320 + 140], 0xEE);  // nothing right of the picture
  EXPECT_EQ(screen[80 * 320 + 100], 0xEE);  // or below it
}

}  // namespace

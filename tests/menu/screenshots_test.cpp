// Screenshots of a help page and of the score table taken in-process as
// PNG files, drawn with readable sprite fonts made here from the text-mode
// character set, into the test's scratch directory.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "menu/help.h"
#include "menu/high_scores.h"
#include "screens_fixture.h"

namespace {

using screens_test::Sprites;
using screens_test::SpriteShape;
using screens_test::Text;

// 256 characters of 16 rows, bit 7 the leftmost pixel.
constexpr uint8_t kCharacterSet[] = {
#include "machine/vga_text_font.inc"
};

// Character c as an 8-wide sprite of rows first..first+count-1, its set
// pixels in `colour`.
std::vector<uint8_t> Character(uint8_t c, int first, int count, uint8_t colour) {
  std::vector<uint8_t> out = {8, 0, uint8_t(count), 0};
  for (int row = first; row < first + count; ++row) {
    uint8_t bits = kCharacterSet[c * 16 + row];
    for (int column = 0; column < 8; ++column) out.push_back((bits & (0x80 >> column)) ? colour : 0);
  }
  return out;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// A picture of one colour with a border of another, on a palette that is
// black except for the colours given.
test::Picture Framed(uint16_t width, uint16_t height, uint8_t inside, uint8_t border,
                     const std::vector<std::pair<uint8_t, std::array<uint8_t, 3>>>& colours) {
  test::Picture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool edge = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
      p.pixels.push_back(edge ? border : inside);
    }
  }
  p.palette.assign(768, 0);
  for (const auto& [index, rgb] : colours) {
    for (int k = 0; k < 3; ++k) p.palette[index * 3 + k] = rgb[size_t(k)];
  }
  return p;
}

bool IsPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  return in && std::string(magic + 1, 3) == "PNG";
}

class Screenshots : public screens_test::ScreensTest {
 protected:
  void SetUp() override { png_dir = dir.path(); }
};

TEST_F(Screenshots, AHelpPage) {
  // Text in colour 70 (white); the colour codes C9h and CAh give 80
  // (yellow) and 155 (cyan); the arrows are 255.
  std::vector<uint8_t> frames;
  for (int c = 0; c < 256; ++c) Append(frames, Character(uint8_t(c), 2, 12, 70));
  data.SetEntry("ORDER.-0", "CHAR12.JFT", frames);
  data.SetEntry("ORDER.-0", "HELP.PCX",
                test::EncodePcx(Framed(320, 200, 0, 1,
                                       {{1, {8, 8, 32}}, {70, {60, 60, 60}}, {80, {63, 56, 0}},
                                        {155, {0, 50, 63}}, {99, {20, 40, 63}}, {255, {63, 63, 63}}})));
  data.SetEntry("ORDER.-0", "SPOT.PCX", test::EncodePcx(Framed(48, 32, 99, 80, {})));
  data.SetEntry("ORDER.-0", "HELP1.INS",
                Text("!the first page\n"
                     "-\xC9" "HELP\n"
                     "-\n"
                     "-Turn the pages with the cursor\n"
                     "-keys, Page Up and Page Down.\n"
                     "-Esc or a fire key closes them.\n"
                     "-\n"
                     "-\xCA" "A colour code changes the\n"
                     "-colour \xC9" "in the middle\xC8 of a line.\n"
                     "-\n"
                     "-Pictures go where a line\n"
                     "-puts them:\n"
                     "^240 140 SPOT.PCX\n"),
                dcl::LiteralMode::Ascii);
  Start();
  Script("wait 0.5\nshot help.png\ntap Esc\n");
  ASSERT_EQ(Run(menu::HelpScreen), -1);
  EXPECT_TRUE(IsPng(png_dir / "help.png"));
}

TEST_F(Screenshots, TheScoreTable) {
  // Letters and digits in colour 60 (amber), whole 16-row cells; the dot a
  // 2 x 2 square.
  std::vector<uint8_t> glyphs;
  for (int k = 0; k < 26; ++k) Append(glyphs, Character(uint8_t('A' + k), 0, 16, 60));
  for (int d = 0; d < 10; ++d) Append(glyphs, Character(uint8_t('0' + d), 0, 16, 60));
  Append(glyphs, Sprites({{1, 1, 0}, {1, 1, 0}, {2, 2, 60}}));
  data.SetEntry("VORNE.-0", "TOP5.BBK", glyphs);
  data.SetEntry("VORNE.-0", "TERMINAL.PCX",
                test::EncodePcx(Framed(320, 200, 2, 1, {{1, {16, 8, 0}}, {2, {2, 4, 10}}, {60, {63, 44, 8}}})));
  Start();
  Script("wait 1\nshot high-scores.png\ntap Esc\n");
  ASSERT_EQ(Run(menu::HighScoreScreen), -1);
  EXPECT_TRUE(IsPng(png_dir / "high-scores.png"));
}

}  // namespace

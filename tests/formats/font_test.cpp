// The 8x8 font's glyphs on a screen and the frames file's table.
#include "formats/font.h"

#include "graphics/graphics_fixture.h"

namespace {

using gfx_test::DiagonalFont;

// No case draws this colour: glyph 0 is checked as F0h, the other glyphs as their own numbers and
// the diagonal as 0. Adding glyph 238 (EEh) would make its pixels count as untouched.
constexpr uint8_t kBackground = 0xEE;

// A 320 x 200 screen, one byte a pixel, row after row. Every case makes a new one, so the counts
// hold only the pixels of a single call.
struct Screen {
  std::array<uint8_t, 64000> bytes;
  Screen() { bytes.fill(kBackground); }
  // Unchecked: an x of 320 or more reads on into the next row instead of failing.
  uint8_t at(int x, int y) const { return bytes[size_t(y) * 320 + x]; }
  int count_not_background() const {
    return int(std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != kBackground; }));
  }
};

// True when the 8 x 8 cell at (x, y) shows glyph g as DiagonalFont draws it.
::testing::AssertionResult ShowsGlyph(const Screen& s, int x, int y, int g, bool transparent) {
  for (int r = 0; r < 8; ++r)
    for (int j = 0; j < 8; ++j) {
      // The diagonal holds colour 0, which leaves the background standing when transparent and is
      // written as 0 when opaque. Glyph 0 cannot use its own number as its colour, or its whole
      // cell would vanish when transparent, so it is expected in F0h.
      uint8_t want = r == j ? (transparent ? kBackground : 0) : (g ? uint8_t(g) : 0xF0);
      if (s.at(x + j, y + r) != want)
        return ::testing::AssertionFailure() << "pixel " << j << "," << r << " is " << int(s.at(x + j, y + r));
    }
  return ::testing::AssertionSuccess();
}

// A character's glyph is its code less 32, taken modulo 256: 'A' is 65 - 32 = 33, code 31 gives -1
// and so 255, code 0 gives 224. Codes from 80h up must count as 128..255, not as negative numbers.
TEST(DrawGlyphs, CharactersSelectGlyphsEightPixelsApart) {
  auto font = DiagonalFont();
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> glyphs;
  } cases[] = {
      {"capital A and B are glyphs 33 and 34", "AB", {33, 34}},
      {"a space is glyph 0", " ", {0}},
      {"code 31 wraps round to glyph 255", "\x1F", {255}},
      {"code 0 is glyph 224", std::string(1, '\0'), {224}},
      {"code 255 is glyph 223", "\xFF", {223}},
  };
  for (bool transparent : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (transparent ? ", transparent" : ", opaque"));
      Screen s;
      formats::font::DrawGlyphs(s.bytes, font, 50, 55, c.text, transparent);
      for (size_t k = 0; k < c.glyphs.size(); ++k) EXPECT_TRUE(ShowsGlyph(s, 50 + 8 * int(k), 55, c.glyphs[k], transparent));
      // Two glyphs change 2 x 64 = 128 pixels when opaque and 128 - 2 x 8 = 112 when transparent.
      // The count catches stray pixels outside the cells, which ShowsGlyph does not look at.
      int cells = int(c.glyphs.size()) * 64 - (transparent ? int(c.glyphs.size()) * 8 : 0);
      EXPECT_EQ(s.count_not_background(), cells);
    }
}

TEST(DrawGlyphs, NothingOutsideTheScreenOrTheFont) {
  struct Case {
    const char* what;
    size_t glyphs;  // in the font
    uint32_t x, y;
    std::string text;
    // With 34 glyphs (0..33), 'A' is glyph 33 and is drawn, 'B' is 34 and is not, and '!' is glyph
    // 1 and is drawn. At x = 316 only 4 columns of 'A' fit and 'B' would start at 324. The long
    // text shows 320 / 8 = 40 whole glyphs.
    int drawn;  // pixels changed (opaque)
  } cases[] = {
      {"an empty text", 256, 0, 0, "", 0},
      {"a glyph beyond the font draws nothing but keeps its place", 34, 0, 0, "AB!", 64 + 64},
      {"an empty font", 0, 0, 0, "AB", 0},
      {"cut at the right edge", 256, 316, 0, "AB", 4 * 8},
      {"cut at the bottom", 256, 0, 196, "A", 4 * 8},
      {"in the bottom right corner", 256, 319, 199, "A", 1},
      {"right of the screen", 256, 320, 0, "A", 0},
      {"below the screen", 256, 0, 200, "A", 0},
      {"a long text runs off the right", 256, 0, 0, std::string(255, 'A'), 40 * 64},
      {"far coordinates", 256, 65535, 65535, "A", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto font = DiagonalFont(c.glyphs);
    Screen s;
    // Drawn opaque so that the diagonal counts too: the one pixel seen in the bottom right corner
    // is the glyph's top left one, which lies on the diagonal.
    formats::font::DrawGlyphs(s.bytes, font, c.x, c.y, c.text, false);
    EXPECT_EQ(s.count_not_background(), c.drawn);
  }
}

std::vector<formats::font::FrameSpan> SplitFrames(const std::vector<uint8_t>& entry) {
  // One place more than kMaxFrames, so that the limit has to come from the splitter itself and not
  // from a table that is full.
  std::vector<formats::font::FrameSpan> frames(formats::font::kMaxFrames + 1);
  frames.resize(formats::font::SplitFrames(entry, frames));
  return frames;
}

TEST(SplitFrames, FramesFollowEachOtherToTheEntryEnd) {
  auto frame = [](uint16_t w, uint16_t h, uint8_t colour) {
    // A frame is its width and height as little-endian words, then width x height pixel bytes. The
    // size_t in the product keeps large sizes from overflowing an int.
    std::vector<uint8_t> f = {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
    f.insert(f.end(), size_t(w) * h, colour);
    return f;
  };
  auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  std::vector<uint8_t> many;
  for (int i = 0; i < 300; ++i) {
    auto f = frame(1, 1, uint8_t(i));
    many.insert(many.end(), f.begin(), f.end());
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> entry;
    // The block size is 4 + width x height, as the header claims; stored is how much of that the
    // entry really has. The cut 4 x 4 frame claims 4 + 16 = 20 bytes but has 4 + 2 = 6. The header
    // EC FF 01 00 means 65516 x 1, and so a block of 65520 bytes.
    std::vector<std::array<uint32_t, 3>> frames;  // offset, block size, stored
  } cases[] = {
      {"three frames", cat({frame(10, 12, 1), frame(8, 12, 2), frame(12, 12, 3)}),
       {{0, 124, 124}, {124, 100, 100}, {224, 148, 148}}},
      {"an empty entry has none", {}, {}},
      {"a header cut short ends the table", cat({frame(2, 2, 1), {3, 0}}), {{0, 8, 8}}},
      {"pixels cut short: the last frame, its block whole", cat({frame(2, 2, 1), {4, 0, 4, 0, 9, 9}}),
       {{0, 8, 8}, {8, 20, 6}}},
      {"a zero-sized frame is its header", cat({frame(0, 5, 1), frame(1, 1, 2)}), {{0, 4, 4}, {4, 5, 5}}},
      {"a frame too big for a 16-bit block ends the table", cat({frame(1, 1, 1), {0, 1, 0, 1, 7}}),
       {{0, 5, 5}}},
      {"a 65520-byte block, over what a heap block holds, ends it too", cat({frame(1, 1, 1), {0xEC, 0xFF, 1, 0, 7}}),
       {{0, 5, 5}}},
      {"65519 bytes is the largest block", cat({frame(1, 1, 1), frame(65515, 1, 2)}), {{0, 5, 5}, {5, 65519, 65519}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto frames = SplitFrames(c.entry);
    // Stops the test on a wrong count, as the loop below indexes both lists by the same number.
    ASSERT_EQ(frames.size(), c.frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].offset, c.frames[i][0]) << i;
      EXPECT_EQ(frames[i].block_size, c.frames[i][1]) << i;
      EXPECT_EQ(frames[i].stored, c.frames[i][2]) << i;
    }
  }
  EXPECT_EQ(SplitFrames(many).size(), 256u);  // the table's size
}

}  // namespace

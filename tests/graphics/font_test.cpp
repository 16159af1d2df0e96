// The 8x8 font and DrawText, and the frames files.
#include "formats/font.h"

#include "bank/fatal.h"
#include "graphics_fixture.h"

namespace {

using gfx_test::GraphicsTest;

// 256 glyphs; glyph g has colour 0 on its diagonal and colour g elsewhere
// (glyph 0 uses colour 0xF0 instead, to stand out from the background).
std::vector<uint8_t> DiagonalFont(size_t glyphs = 256) {
  std::vector<uint8_t> font(glyphs * 64);
  for (size_t g = 0; g < glyphs; ++g)
    for (int r = 0; r < 8; ++r)
      for (int j = 0; j < 8; ++j) font[g * 64 + r * 8 + j] = r == j ? 0 : (g ? uint8_t(g) : 0xF0);
  return font;
}

constexpr uint8_t kBackground = 0xEE;

struct Screen {
  std::array<uint8_t, 64000> bytes;
  Screen() { bytes.fill(kBackground); }
  uint8_t at(int x, int y) const { return bytes[size_t(y) * 320 + x]; }
  int count_not_background() const {
    return int(std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != kBackground; }));
  }
};

// True when the 8 x 8 cell at (x, y) shows glyph g as DiagonalFont draws it.
::testing::AssertionResult ShowsGlyph(const Screen& s, int x, int y, int g, bool transparent) {
  for (int r = 0; r < 8; ++r)
    for (int j = 0; j < 8; ++j) {
      uint8_t want = r == j ? (transparent ? kBackground : 0) : (g ? uint8_t(g) : 0xF0);
      if (s.at(x + j, y + r) != want)
        return ::testing::AssertionFailure() << "pixel " << j << "," << r << " is " << int(s.at(x + j, y + r));
    }
  return ::testing::AssertionSuccess();
}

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
    formats::font::DrawGlyphs(s.bytes, font, c.x, c.y, c.text, false);
    EXPECT_EQ(s.count_not_background(), c.drawn);
  }
}

std::vector<formats::font::FrameSpan> SplitFrames(const std::vector<uint8_t>& entry) {
  std::vector<formats::font::FrameSpan> frames(formats::font::kMaxFrames + 1);
  frames.resize(formats::font::SplitFrames(entry, frames));
  return frames;
}

TEST(SplitFrames, FramesFollowEachOtherToTheEntryEnd) {
  auto frame = [](uint16_t w, uint16_t h, uint8_t colour) {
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
    ASSERT_EQ(frames.size(), c.frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].offset, c.frames[i][0]) << i;
      EXPECT_EQ(frames[i].block_size, c.frames[i][1]) << i;
      EXPECT_EQ(frames[i].stored, c.frames[i][2]) << i;
    }
  }
  EXPECT_EQ(SplitFrames(many).size(), 256u);  // the table's size
}

TEST_F(GraphicsTest, LoadedFontDrawsOnTheDrawPage) {
  StartInMode13(0);
  WriteBank({{"FONT-D.FNT", DiagonalFont(40)}});
  graphics::LoadFont("font-d.fnt");
  ASSERT_NE(graphics::FontHandle, 0);
  EXPECT_EQ(graphics::FontSize, 40 * 64);
  EXPECT_EQ(std::vector<uint8_t>(hw::RealPointer(graphics::FontHandle, 0), hw::RealPointer(graphics::FontHandle, 0) + 40 * 64),
            DiagonalFont(40));
  graphics::SelectDrawPage(1);
  std::fill(Window(), Window() + 64000, kBackground);
  graphics::DrawText(50, 55, "AB", 0);
  EXPECT_EQ(Page(1, 50, 55), 0);       // opaque: colour 0 painted
  EXPECT_EQ(Page(1, 51, 55), 33);
  EXPECT_EQ(Page(1, 58 + 1, 55), 34);
  graphics::DrawText(50, 100, "A", 1);
  EXPECT_EQ(Page(1, 50, 100), kBackground);  // transparent
  EXPECT_EQ(Page(1, 51, 100), 33);
  EXPECT_EQ(Page(0, 51, 55), 0);  // page 0 untouched
}

TEST_F(GraphicsTest, AFontLargerThanTheLargestFreeAreaIsAFatalError) {
  machine::Options options;
  options.heap_kb = 48;  // room for the unpacker's work area, not for the font
  m = test::FreshMachine(dir.path(), {"-RUN"}, options);
  frame::ResetState();
  settings::ResetState();
  bank::ResetState();
  graphics::ResetState();
  bank::CurrentBank = "VORNE.-0";
  WriteBank({{"FONT-D.FNT", std::vector<uint8_t>(60000, 1)}});
  EXPECT_EQ(Ends([] { graphics::LoadFont("font-d.fnt"); }), 255);
  std::string top;
  for (int c = 0; c < 80; ++c) top.push_back(char(m->video.TextChar(0, c)));
  EXPECT_EQ(top.substr(0, 50), "Fatal Error : Not enough memory to load font file.");
}

TEST_F(GraphicsTest, LoadFramesPutsEachFrameInABlockOfItsOwn) {
  StartInMode13(2);
  auto frame = [](uint16_t w, uint16_t h, uint8_t colour) {
    std::vector<uint8_t> f = {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
    f.insert(f.end(), size_t(w) * h, colour);
    return f;
  };
  std::vector<uint8_t> entry;
  for (auto f : {frame(10, 12, 1), frame(8, 12, 2), frame(12, 12, 3)}) entry.insert(entry.end(), f.begin(), f.end());
  // The last frame is cut short by three pixels.
  entry.resize(entry.size() - 3);
  WriteBank({{"CHAR12.JFT", entry}, {"EMPTY.JFT", {}}});
  graphics::FrameHandles[7] = 0x1234;  // forgotten by the load
  graphics::LoadFrames("char12.jft");
  const uint16_t sizes[3] = {124, 100, 148};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    uint16_t h = graphics::FrameHandles[i];
    ASSERT_NE(h, 0);
    EXPECT_EQ(bank::BlockAllocationSize(h), sizes[i] + 16);
    const uint8_t* block = hw::RealPointer(h, 0);
    EXPECT_EQ(block[0] | block[1] << 8, i == 1 ? 8 : i == 0 ? 10 : 12);
    EXPECT_EQ(block[2] | block[3] << 8, 12);
    EXPECT_EQ(block[4], i + 1);
    EXPECT_EQ(block[sizes[i] - 1], i == 2 ? 0 : i + 1);  // the cut pixels read as 0
  }
  for (int i = 3; i < 256; ++i) EXPECT_EQ(graphics::FrameHandles[i], 0) << i;
  graphics::LoadFrames("empty.jft");
  for (int i = 0; i < 256; ++i) EXPECT_EQ(graphics::FrameHandles[i], 0) << i;
}

TEST_F(GraphicsTest, LoadFramesReadsEachHeaderStepsBackAndReadsTheFrameWhole) {
  StartInMode13(2, true);
  std::vector<uint8_t> entry = {3, 0, 2, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 9};  // 3 x 2, then 1 x 1
  WriteBank({{"TWO.JFT", entry}});
  graphics::LoadFrames("two.jft");
  EXPECT_NE(graphics::FrameHandles[1], 0);
  EXPECT_EQ(graphics::FrameHandles[2], 0);
  m.reset();
  auto reads = test::EntryReads(dir / "run.trace");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0], (std::vector<std::string>{"read 4 -> 4", "seek fffffffc 1", "read a -> a", "read 4 -> 4",
                                                "seek fffffffc 1", "read 5 -> 5"}));
}

TEST_F(GraphicsTest, AFrameNoHeapBlockCanHoldEndsTheTable) {
  // Width x height + 4 above 65519 cannot be one heap block with its 16
  // header bytes: the table ends there, wherever the size falls.
  struct Case {
    uint16_t width, height;
    bool loaded;
  } cases[] = {{65515, 1, true}, {65516, 1, false}, {65531, 1, false}, {65532, 1, false}, {0xFFFF, 0xFFFF, false}};
  for (const auto& [width, height, loaded] : cases) {
    SCOPED_TRACE(uint32_t(width) * height + 4);
    Start(2);
    std::vector<uint8_t> entry = {1, 0, 1, 0, 7, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
    entry.resize(entry.size() + std::min<uint32_t>(uint32_t(width) * height, 70000), 3);
    WriteBank({{"BIG.JFT", entry}});
    EXPECT_EQ(Ends([] { graphics::LoadFrames("big.jft"); }), -1);
    EXPECT_NE(graphics::FrameHandles[0], 0);
    if (loaded) {
      ASSERT_NE(graphics::FrameHandles[1], 0);
      EXPECT_EQ(bank::BlockAllocationSize(graphics::FrameHandles[1]), 65535);
    } else {
      EXPECT_EQ(graphics::FrameHandles[1], 0);
    }
  }
}

TEST_F(GraphicsTest, AFrameThatCannotBeAllocatedStopsInTextMode) {
  machine::Options options;
  options.heap_kb = 48;
  m = test::FreshMachine(dir.path(), {"-RUN"}, options);
  frame::ResetState();
  settings::ResetState();
  bank::ResetState();
  graphics::ResetState();
  bank::CurrentBank = "VORNE.-0";
  std::vector<uint8_t> entry = {0x60, 0xEA, 1, 0};  // 60000 x 1
  entry.resize(4 + 60000, 5);
  WriteBank({{"BIG.JFT", entry}});
  hw::SetVideoMode(0x13);
  EXPECT_EQ(Ends([] { graphics::LoadFrames("big.jft"); }), 255);
  EXPECT_EQ(hw::GetVideoMode().mode, 3);
  std::string line;
  for (int c = 0; c < 80; ++c) line.push_back(char(m->video.TextChar(0, c)));
  EXPECT_EQ(line.substr(0, 34), "error allocating memory for frames");
}

}  // namespace

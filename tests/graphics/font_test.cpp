// The font loader and DrawText on the draw page, and the frames loader.
#include "bank/fatal.h"
#include "graphics_fixture.h"

namespace {

using gfx_test::DiagonalFont;
using gfx_test::GraphicsTest;

constexpr uint8_t kBackground = 0xEE;

// The expected colours follow from glyph = character code - 32: 'A' (65) uses glyph 33 and 'B'
// glyph 34, whose pixels off the diagonal hold the glyph number. The 40 glyphs therefore cover
// codes 32 to 71.
TEST_F(GraphicsTest, LoadedFontDrawsOnTheDrawPage) {
  StartInMode13(0);
  WriteBank({{"FONT-D.FNT", DiagonalFont(40)}});
  graphics::LoadFont("font-d.fnt");
  ASSERT_NE(graphics::FontHandle, 0);
  EXPECT_EQ(graphics::FontSize, 40 * 64);
  EXPECT_EQ(std::vector<uint8_t>(hw::RealPointer(graphics::FontHandle, 0), hw::RealPointer(graphics::FontHandle, 0) + 40 * 64),
            DiagonalFont(40));
  // The window shows the selected draw page, so the page is chosen before the background is laid
  // through it.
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

// Start offers no heap size, so the machine is built by hand here, with the modules reset only
// after it exists. The 60000-byte font exceeds the whole heap of 48 x 1024 = 49152 bytes.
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
  // A block holds the 4 header bytes and the pixels, 10 x 12 + 4 = 124 for the first, and the
  // allocation adds 16 more.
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
  // An entry without frames must still clear the handles of the previous load.
  graphics::LoadFrames("empty.jft");
  for (int i = 0; i < 256; ++i) EXPECT_EQ(graphics::FrameHandles[i], 0) << i;
}

// After each header a relative seek of fffffffc (-4) returns to its start, so header and pixels
// arrive in one read: 4 + 6 = 10 bytes, then 4 + 1 = 5. Nothing is read after the 15th byte.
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
  // 65515 + 4 + 16 is exactly 65535, the largest 16-bit size; one pixel more gives 65536. The
  // widths 65531 and 65532 bring the size without the 16 bytes to 65535 and 65536.
  for (const auto& [width, height, loaded] : cases) {
    SCOPED_TRACE(uint32_t(width) * height + 4);
    Start(2);
    // A valid 1 x 1 frame comes first, so the load is seen to keep earlier frames when it stops at
    // the big one.
    std::vector<uint8_t> entry = {1, 0, 1, 0, 7, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
    // Capped, since 65535 x 65535 pixels would need about 4 GB.
    entry.resize(entry.size() + std::min<uint32_t>(uint32_t(width) * height, 70000), 3);
    WriteBank({{"BIG.JFT", entry}});
    // -1 means the load returned normally: an oversized frame is no fatal error.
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
  // 60000 + 4 + 16 fits one block but not the 48 KB heap, so this ends the program, unlike the
  // oversized frames above.
  std::vector<uint8_t> entry = {0x60, 0xEA, 1, 0};  // 60000 x 1
  entry.resize(4 + 60000, 5);
  WriteBank({{"BIG.JFT", entry}});
  // Graphics mode is set first so that finding mode 3 afterwards proves a switch back to text.
  hw::SetVideoMode(0x13);
  EXPECT_EQ(Ends([] { graphics::LoadFrames("big.jft"); }), 255);
  EXPECT_EQ(hw::GetVideoMode().mode, 3);
  std::string line;
  for (int c = 0; c < 80; ++c) line.push_back(char(m->video.TextChar(0, c)));
  EXPECT_EQ(line.substr(0, 34), "error allocating memory for frames");
}

}  // namespace

// ShowPicture / ShowPictureAt through the bank: the pages, the palette and
// how the entry is read.
#include "graphics_fixture.h"

namespace {

using gfx_test::GraphicsTest;
using gfx_test::PictureEntry;
using gfx_test::RowRuns;

TEST_F(GraphicsTest, ShowPictureClearsPageZeroLoadsThePaletteAndShowsIt) {
  StartInMode13(0);
  // Something on page 0 and page 1 shown before.
  std::fill(Window(), Window() + 64000, uint8_t(0x55));
  graphics::SelectDrawPage(1);
  graphics::SelectShowPage(1);
  std::vector<uint8_t> palette1(768, 0), palette2(768, 0);
  palette1[3 * 7] = 252;
  palette2[3 * 9 + 1] = 128;
  WriteBank({
      {"FIRST.PCX", PictureEntry(320, 200, RowRuns(320, 200, 7), palette1)},
      {"SECOND.PCX", PictureEntry(200, 100, RowRuns(200, 100, 9), palette2)},
  });
  graphics::ShowPicture("first.pcx");
  graphics::ShowPicture("Second.pcx");
  EXPECT_EQ(m->vga->bank(), 0);
  hw::WaitVerticalRetrace();
  auto frame = machine::DisplayFrame(*m);
  // Only the second picture: 200 x 100 at the top left, colour 0 elsewhere.
  EXPECT_EQ(frame.indexes[0], 9);
  EXPECT_EQ(frame.indexes[99 * 320 + 199], 9);
  EXPECT_EQ(frame.indexes[99 * 320 + 200], 0);
  EXPECT_EQ(frame.indexes[100 * 320], 0);
  EXPECT_EQ(frame.indexes[63999], 0);
  EXPECT_EQ(frame.dac[3 * 9 + 1], 32);
  EXPECT_EQ(frame.dac[3 * 7], 0);
  EXPECT_EQ(graphics::PicturePalette, frame.dac);
  EXPECT_EQ(graphics::CurrentPalette, frame.dac);
  EXPECT_FALSE(dir.Exists("VORNE.$$$"));  // the entry was closed
}

TEST_F(GraphicsTest, ShowPictureAtDrawsOnTheDrawPageAndLeavesThePalette) {
  StartInMode13(1);
  WriteBank({{"ICON.PCX", PictureEntry(4, 2, RowRuns(4, 2, 0xC7))}});
  const auto dac = m->vga->dac();
  graphics::SelectDrawPage(1);
  graphics::ShowPictureAt(318, 199, "icon.pcx");
  EXPECT_EQ(Page(1, 318, 199), 0xC7);
  EXPECT_EQ(Page(1, 319, 199), 0xC7);
  EXPECT_EQ(Page(1, 0, 0), 0);  // nothing wrapped round
  EXPECT_EQ(Page(0, 318, 199), 0);
  EXPECT_EQ(m->vga->dac(), dac);
}

TEST_F(GraphicsTest, ShowPictureReadsThePaletteTheSizeAndThePixelsInRefillsOfTheEntry) {
  // A complete 320 x 200 picture (2400 bytes of codes) followed by 200000
  // bytes the format gives no meaning to, then the palette: the program
  // reads the palette, the two size words and the pixels only as far as
  // the last row needs, whatever the entry's size.
  auto codes = RowRuns(320, 200, 3);
  ASSERT_EQ(codes.size(), 2400u);
  codes.resize(codes.size() + 200000, 0x11);
  auto entry = PictureEntry(320, 200, codes);
  StartInMode13(2, true);
  WriteBank({{"BIG.PCX", entry}, {"ICON.PCX", PictureEntry(4, 2, RowRuns(4, 2, 0xC7))}});
  graphics::ShowPicture("big.pcx");
  graphics::ShowPictureAt(10, 10, "icon.pcx");
  EXPECT_EQ(Page(0, 319, 199), 3);
  EXPECT_EQ(Page(0, 13, 11), 0xC7);
  char palette_at[32];
  std::snprintf(palette_at, sizeof palette_at, "seek %zx 0", entry.size() - 768);
  m.reset();
  auto reads = test::EntryReads(dir / "run.trace");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0], (std::vector<std::string>{palette_at, "read 300 -> 300", "seek c 0", "read 2 -> 2", "read 2 -> 2",
                                                "seek 80 0", "read 800 -> 800", "read 800 -> 800"}));
  // The small picture's whole entry (128 + 4 + 769 bytes) comes in one
  // refill.
  EXPECT_EQ(reads[1], (std::vector<std::string>{"seek 8 0", "read 2 -> 2", "read 2 -> 2", "seek 80 0",
                                                "read 800 -> 305"}));
}

TEST_F(GraphicsTest, ARunCodeAtTheEndOfARefillTakesItsColourFromTheNext) {
  // 2047 single pixels, so that the run code is the refill's last byte.
  std::vector<uint8_t> codes(2047, 0x21);
  codes.insert(codes.end(), {0xC5, 0x07});
  auto more = RowRuns(320, 200, 0x22);
  codes.insert(codes.end(), more.begin(), more.end());
  StartInMode13(2);
  WriteBank({{"EDGE.PCX", PictureEntry(320, 200, codes)}});
  graphics::ShowPicture("edge.pcx");
  // 2047 pixels are rows 0..5 and 127 pixels of row 6.
  EXPECT_EQ(Page(0, 126, 6), 0x21);
  for (int x = 127; x < 132; ++x) EXPECT_EQ(Page(0, x, 6), 7) << x;
  EXPECT_EQ(Page(0, 132, 6), 0x22);
}

TEST_F(GraphicsTest, AMissingPictureEndsTheProgramThroughTheBankReader) {
  StartInMode13(2);
  WriteBank({{"OTHER.PCX", PictureEntry(1, 1, {1})}});
  EXPECT_EQ(Ends([] { graphics::ShowPicture("none.pcx"); }), 255);
}

}  // namespace

// The PCX decoder over crafted pictures, and ShowPicture / ShowPictureAt
// through the bank.
#include "formats/pcx.h"

#include "graphics_fixture.h"

namespace {

using gfx_test::GraphicsTest;
using gfx_test::PictureEntry;
using formats::pcx::Status;

constexpr uint8_t kUntouched = 0xEE;

struct Screen {
  std::array<uint8_t, 64000> bytes;
  Screen() { bytes.fill(kUntouched); }
  std::span<uint8_t, 64000> span() { return bytes; }
  uint8_t at(int x, int y) const { return bytes[size_t(y) * 320 + x]; }
};

// n pixels of `colour` as runs of at most 63.
std::vector<uint8_t> Runs(uint32_t n, uint8_t colour) {
  std::vector<uint8_t> out;
  for (; n > 0; n -= std::min<uint32_t>(n, 63)) {
    out.push_back(uint8_t(0xC0 | std::min<uint32_t>(n, 63)));
    out.push_back(colour);
  }
  return out;
}

// A picture of `height` rows of `width` pixels of `colour`, no run crossing
// a row end.
std::vector<uint8_t> RowRuns(uint32_t width, uint32_t height, uint8_t colour) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < height; ++y) {
    auto row = Runs(width, colour);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The header and pixel data only: no palette after them.
std::vector<uint8_t> WithoutPalette(uint16_t width, uint16_t height, const std::vector<uint8_t>& codes) {
  auto e = PictureEntry(width, height, codes);
  e.resize(e.size() - 769);
  return e;
}

TEST(PcxDecode, CodesRowsAndRuns) {
  struct Pixel {
    int x, y;
    uint8_t colour;
  };
  struct Case {
    const char* what;
    uint16_t width, height;
    std::vector<uint8_t> codes;
    std::vector<Pixel> expect;
  } cases[] = {
      {"C1 05 is one pixel of 5", 1, 1, {0xC1, 0x05}, {{0, 0, 5}, {1, 0, kUntouched}}},
      {"C3 00 is three pixels of 0", 3, 1, {0xC3, 0x00}, {{0, 0, 0}, {2, 0, 0}, {3, 0, kUntouched}}},
      {"a lone 05 is one pixel of 5", 1, 1, {0x05}, {{0, 0, 5}, {1, 0, kUntouched}}},
      {"BF is a pixel, not a run", 2, 1, {0xBF, 0x01}, {{0, 0, 0xBF}, {1, 0, 1}}},
      {"C0 draws nothing and does not advance", 1, 1, {0xC0, 0x07, 0x09}, {{0, 0, 9}}},
      {"odd width: rows at the left of the screen", 3, 2, {1, 2, 3, 4, 5, 6},
       {{0, 0, 1}, {2, 0, 3}, {3, 0, kUntouched}, {0, 1, 4}, {2, 1, 6}, {3, 1, kUntouched}}},
      {"a run past the width of a narrow picture stays on its row", 3, 1, {0xC5, 0x08},
       {{0, 0, 8}, {4, 0, 8}, {5, 0, kUntouched}, {0, 1, kUntouched}}},
      {"a run over the row end spills onto the next screen row", 320, 1,
       Cat({Runs(318, 1), {0xC4, 0x09}}),
       {{317, 0, 1}, {318, 0, 9}, {319, 0, 9}, {0, 1, 9}, {1, 1, 9}, {2, 1, kUntouched}}},
      {"the next row starts at column 0 and overwrites the spill", 320, 2,
       Cat({Runs(318, 1), {0xC4, 0x09}, {0x02, 0x03}, Runs(318, 4)}),
       {{319, 0, 9}, {0, 1, 2}, {1, 1, 3}, {2, 1, 4}, {319, 1, 4}, {0, 2, kUntouched}}},
      {"a picture wider than the screen is cut at its right edge", 330, 1, Runs(330, 7),
       {{0, 0, 7}, {319, 0, 7}, {0, 1, kUntouched}}},
      {"a full screen fills it exactly", 320, 200, RowRuns(320, 200, 3), {{0, 0, 3}, {319, 199, 3}}},
      {"rows below the screen are dropped", 320, 201,
       Cat({RowRuns(320, 200, 3), Runs(320, 4)}), {{0, 0, 3}, {319, 199, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    EXPECT_EQ(formats::pcx::DecodePicture(WithoutPalette(c.width, c.height, c.codes), screen.span()),
              Status::kComplete);
    for (const auto& p : c.expect) EXPECT_EQ(screen.at(p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

TEST(PcxDecode, ARunOverTheLastRowEndStopsAtTheScreenEnd) {
  Screen screen;
  // Row 199 ends with a run of 63 from column 318: 61 pixels would lie past
  // the screen's last byte.
  auto codes = Cat({RowRuns(320, 199, 2), Runs(318, 2), {0xFF, 0x06}});
  EXPECT_EQ(formats::pcx::DecodePicture(WithoutPalette(320, 200, codes), screen.span()), Status::kComplete);
  EXPECT_EQ(screen.at(319, 199), 6);
}

TEST(PcxDecode, DamagedEntriesAreDrawnAsFarAsTheirBytesGo) {
  struct Case {
    const char* what;
    std::vector<uint8_t> entry;
    Status status;
    std::vector<uint8_t> first_row;  // the first four pixels of row 0 after
  } cases[] = {
      {"data ends inside the first row", WithoutPalette(4, 2, {1, 2, 3}), Status::kTruncated,
       {1, 2, 3, kUntouched}},
      {"a run code as the last byte", WithoutPalette(4, 2, {1, 0xC5}), Status::kTruncated,
       {1, kUntouched, kUntouched, kUntouched}},
      {"no pixel data at all", WithoutPalette(4, 2, {}), Status::kTruncated,
       {kUntouched, kUntouched, kUntouched, kUntouched}},
      {"a header cut short", std::vector<uint8_t>(100, 0xC3), Status::kShortHeader,
       {kUntouched, kUntouched, kUntouched, kUntouched}},
      {"an empty entry", {}, Status::kShortHeader, {kUntouched, kUntouched, kUntouched, kUntouched}},
      // The pixel data runs on into the palette, as the format gives it no
      // length: a picture taller than its data decodes the palette bytes.
      {"rows run on into the palette", PictureEntry(4, 3, {1, 2, 3, 4}, std::vector<uint8_t>(768, 0x05)),
       Status::kComplete, {1, 2, 3, 4}},
      // The header fields the program does not read may say anything.
      {"a header of a 4-plane, 1-bit picture", [] {
         auto e = PictureEntry(4, 1, {1, 2, 3, 4});
         e[3] = 1;
         e[65] = 4;
         return e;
       }(), Status::kComplete, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    EXPECT_EQ(formats::pcx::DecodePicture(c.entry, screen.span()), c.status);
    EXPECT_EQ(std::vector<uint8_t>(screen.bytes.begin(), screen.bytes.begin() + 4), c.first_row);
  }
}

TEST(PcxDecode, PaletteIsTheLast768BytesScaledToSixBits) {
  std::vector<uint8_t> palette(768, 0);
  palette[0] = 255;
  palette[1] = 4;
  palette[2] = 3;
  palette[767] = 0x80;
  auto entry = PictureEntry(1, 1, {0x01}, palette);
  auto p = formats::pcx::PaletteOf(entry);
  EXPECT_EQ(p[0], 63);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[767], 0x20);
  // Too short to hold a palette: black, never bytes from before the entry.
  EXPECT_EQ(formats::pcx::PaletteOf(std::vector<uint8_t>(767, 0xFF)), graphics::Palette{});
}

TEST(PcxDecode, PictureAtPlacesAndClips) {
  struct Case {
    const char* what;
    uint16_t x, y, width, height;
    std::vector<uint8_t> codes;
    std::vector<std::array<int, 3>> expect;  // x, y, colour
  } cases[] = {
      {"16 x 16 from Xmax = Ymax = 15", 10, 20, 16, 16, RowRuns(16, 16, 4),
       {{10, 20, 4}, {25, 35, 4}, {26, 20, kUntouched}, {10, 36, kUntouched}, {9, 20, kUntouched}}},
      {"a run past Xmax stays on the picture's screen row", 10, 20, 2, 2, {0xC4, 6, 7, 8},
       {{10, 20, 6}, {13, 20, 6}, {14, 20, kUntouched}, {10, 21, 7}, {11, 21, 8}, {12, 21, kUntouched}}},
      {"cut at the right edge, not wrapped", 315, 5, 10, 2, Cat({Runs(10, 9), Runs(10, 9)}),
       {{315, 5, 9}, {319, 5, 9}, {0, 6, kUntouched}, {4, 6, kUntouched}, {319, 6, 9}, {0, 7, kUntouched}}},
      {"cut at the bottom", 0, 198, 2, 4, Cat({Runs(2, 5), Runs(2, 5), Runs(2, 5), Runs(2, 5)}), {{0, 198, 5}, {1, 199, 5}}},
      {"entirely right of the screen", 320, 0, 4, 1, Runs(4, 5), {{0, 0, kUntouched}, {0, 1, kUntouched}}},
      {"far right: 16-bit x", 65535, 3, 4, 1, Runs(4, 5), {{0, 3, kUntouched}, {0, 4, kUntouched}}},
      {"entirely below the screen", 0, 200, 4, 1, Runs(4, 5), {{0, 0, kUntouched}, {0, 199, kUntouched}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    // ShowPictureAt reads Xmax and Ymax: make the width and height words
    // disagree to be sure.
    auto entry = WithoutPalette(c.width, c.height, c.codes);
    entry[12] = entry[14] = 1;
    formats::pcx::DecodePictureAt(entry, screen.span(), c.x, c.y);
    for (const auto& [x, y, colour] : c.expect) EXPECT_EQ(screen.at(x, y), colour) << x << "," << y;
  }
}

TEST(PcxDecode, PiecesOfAnySizeDecodeAsTheWholeData) {
  // Runs, single pixels and a run over a row end, cut at every piece size
  // from 1 up: a run code whose colour byte opens the next piece included.
  const auto codes = Cat({Runs(100, 3), {1, 2, 0xC0, 0x05, 0xC4, 9}, Runs(300, 4), RowRuns(7, 9, 0xC8)});
  const auto entry = WithoutPalette(7, 16, codes);  // 2 + 1 + 4 + 9 rows
  Screen whole;
  ASSERT_EQ(formats::pcx::DecodePicture(entry, whole.span()), Status::kComplete);
  for (size_t piece : {1, 2, 3, 5, 64, 2048}) {
    SCOPED_TRACE(piece);
    Screen screen;
    formats::pcx::RunLengthDecoder decoder(formats::pcx::PicturePlacement(7, 16));
    std::span<const uint8_t> data(entry.data() + 128, entry.size() - 128);
    for (size_t at = 0; at < data.size() && !decoder.Done(); at += piece) {
      auto part = data.subspan(at, std::min(piece, data.size() - at));
      size_t taken = decoder.Feed(part, screen.span());
      // Every byte of a piece is taken, but for those after the last row.
      if (!decoder.Done()) {
        EXPECT_EQ(taken, part.size());
      }
    }
    EXPECT_TRUE(decoder.Done());
    EXPECT_EQ(screen.bytes, whole.bytes);
  }
}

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

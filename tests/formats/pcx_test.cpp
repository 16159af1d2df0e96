// The PCX decoder over crafted pictures: codes, runs, rows, placement,
// damaged entries and the palette.
#include "formats/pcx.h"

#include "graphics/graphics_fixture.h"

namespace {

using gfx_test::PictureEntry;
using gfx_test::RowRuns;
using gfx_test::Runs;
using formats::pcx::Status;

constexpr uint8_t kUntouched = 0xEE;

struct Screen {
  std::array<uint8_t, 64000> bytes;
  Screen() { bytes.fill(kUntouched); }
  std::span<uint8_t, 64000> span() { return bytes; }
  uint8_t at(int x, int y) const { return bytes[size_t(y) * 320 + x]; }
};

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
}  // namespace

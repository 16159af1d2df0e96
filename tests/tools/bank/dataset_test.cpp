// The data set every end-to-end run installs: its banks must be intact, its
// pictures must decode the way the program decodes them, and changes made
// by a test must land in the installed files.
#include "support/dataset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "support/bank_bytes.h"
#include "dcl/explode.h"
#include "support/support.h"

namespace {

// Joins two bytes low byte first, so 20h 02h reads as 0x220. Nothing is bounds-checked, so `b`
// must hold at least `at` + 2 bytes.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Decodes as the program's full-screen picture loader does: size from
// offsets 12/14, codes from 128, palette from the last 768 bytes divided by 4.
test::Picture DecodeLikeTheProgram(const std::vector<uint8_t>& pcx) {
  test::Picture picture;
  picture.width = Word(pcx, 12);
  picture.height = Word(pcx, 14);
  // Widening the width to size_t first keeps the product out of int, which two large 16-bit
  // factors would overflow.
  picture.pixels.assign(size_t{picture.width} * picture.height, 0xEE);
  size_t at = 128;
  for (size_t y = 0; y < picture.height; ++y) {
    size_t x = 0;
    while (x < picture.width) {
      // at() throws on a stream that ends too early, so a truncated picture fails the test instead
      // of reading past the buffer.
      uint8_t code = pcx.at(at++);
      size_t count = 1;
      // Both top bits set mark a run whose length is the low six bits, at most 63. A lone pixel of
      // C5h must therefore be stored as C1h C5h, or it would be taken as a run of five.
      if ((code & 0xC0) == 0xC0) {
        count = code & 0x3F;
        code = pcx.at(at++);
      }
      for (size_t i = 0; i < count; ++i) {
        EXPECT_LT(x, picture.width) << "a run crosses the end of row " << y;
        // Pixels past the row end are reported but not stored, since they would land in the next
        // row. x still advances, so the row loop ends.
        if (x < picture.width) picture.pixels[y * picture.width + x] = code;
        ++x;
      }
    }
  }
  // `at` now stands just behind the last row. Exactly 768 bytes must follow the marker, so that
  // the palette taken from the end of the file is the one after the marker.
  EXPECT_EQ(pcx.at(at), 0x0C) << "the palette marker follows the last row";
  EXPECT_EQ(pcx.size() - at - 1, 768u);
  // Dropping two bits brings 8-bit colour components into 0..63, the range the source palettes
  // use.
  for (size_t i = pcx.size() - 768; i < pcx.size(); ++i) picture.palette.push_back(pcx[i] >> 2);
  // Xmin, Ymin and the image window as other readers see it.
  EXPECT_EQ(Word(pcx, 4), 0);
  EXPECT_EQ(Word(pcx, 6), 0);
  // The window's corners are inclusive: a picture 71 pixels wide ends at column 70.
  EXPECT_EQ(Word(pcx, 8), picture.width - 1);
  EXPECT_EQ(Word(pcx, 10), picture.height - 1);
  EXPECT_EQ(Word(pcx, 66), picture.width) << "rows are not padded";
  return picture;
}

TEST(DataSet, PicturesDecodeToTheirPixelsAndPalette) {
  // Every colour, including those of C0h and above that need a run of one,
  // long runs and an odd width.
  test::Picture odd;
  odd.width = 71;
  odd.height = 9;
  for (size_t i = 0; i < size_t{odd.width} * odd.height; ++i) {
    // Pixels 0..299 run through all byte values and on to 43. The other 339 are C5h: they fill row
    // 4 from column 16 and then four whole rows, and 71 equal pixels exceed the 63 one run can
    // hold.
    odd.pixels.push_back(static_cast<uint8_t>(i < 300 ? i : 0xC5));
  }
  for (int i = 0; i < 768; ++i) odd.palette.push_back(static_cast<uint8_t>(i % 64));
  for (const test::Picture& picture : {test::PlaceholderPicture(1), odd}) {
    SCOPED_TRACE(picture.width);
    const test::Picture back = DecodeLikeTheProgram(test::EncodePcx(picture));
    EXPECT_EQ(back.width, picture.width);
    EXPECT_EQ(back.height, picture.height);
    EXPECT_EQ(back.pixels, picture.pixels);
    EXPECT_EQ(back.palette, picture.palette);
  }
  // The menu's bar colours 96..111 rise through sixteen steps.
  const auto palette = test::PlaceholderPicture(1).palette;
  // 3 * i picks the first of a colour's three components. Fifteen comparisons cover the sixteen
  // steps.
  for (int i = 97; i < 112; ++i) EXPECT_GT(palette[3 * i], palette[3 * (i - 1)]) << i;
}

TEST(DataSet, InstallsIntactBanksAndValidSettings) {
  test::ScratchDir dir;
  test::MinimalDataSet().Install(dir.path());

  const std::set<std::string> vorne_entries = {"LUMATIX.PCX", "FONT-D.FNT", "GOVER.PCX", "TERMINAL.PCX",
                                               "RESUME1.PCX", "ADVERT.1",   "ADVERT.2",  "ADVERT.3",
                                               "ADVERT.4",    "ADVERT.5",   "TOP5.BBK",  "INS.4MD"};
  for (const auto& [bank_name, wanted_count] :
       std::vector<std::pair<std::string, size_t>>{{"VORNE.-0", vorne_entries.size()}, {"ORDER.-0", 17}}) {
    SCOPED_TRACE(bank_name);
    const auto bytes = dir.Read(bank_name);
    const auto parsed = test::ParseBank(bytes);
    // An assertion, because the entry checks below mean nothing if the layout did not parse.
    ASSERT_TRUE(parsed.Intact());
    EXPECT_EQ(parsed.entries.size(), wanted_count);
    for (const auto& entry : parsed.entries) {
      SCOPED_TRACE(entry.header.Name());
      EXPECT_TRUE(formats::IsEntryName(entry.header.Name()));
      EXPECT_EQ(entry.header.Name(), formats::UpperCaseName(entry.header.Name()));
      std::vector<uint8_t> out;
      ASSERT_EQ(dcl::Explode(entry.packed, out), dcl::ExplodeResult::Ok);
      EXPECT_EQ(out.size(), static_cast<size_t>(entry.header.unpacked_size));
      if (bank_name == "VORNE.-0") {
        // Names are compared for this bank only; ORDER.-0 is held to its entry count and the
        // general checks.
        EXPECT_TRUE(vorne_entries.count(entry.header.Name()));
      }
      if (entry.header.Name() == "FONT-D.FNT") {
        EXPECT_EQ(out.size(), 256u * 64) << "a glyph for every byte";
      }
      if (entry.header.Name().ends_with(".INS")) {
        EXPECT_EQ(out.back(), '\n');
        EXPECT_EQ(std::count(out.begin(), out.end(), '\r'), 0) << "help lines end with a lone line feed";
      }
    }
  }

  const auto cfg = dir.Read("VORNE.CFG");
  // The size is asserted first because the fixed offsets below, up to 47, are read unchecked.
  ASSERT_EQ(cfg.size(), 53u);
  EXPECT_EQ(cfg[0], 2);                  // Sound Blaster
  EXPECT_EQ(Word(cfg, 6), 0x220);        // its port
  EXPECT_EQ(cfg[8], 7);                  // and interrupt line
  EXPECT_EQ(cfg[9], 0);                  // page method 0
  EXPECT_EQ(std::vector<uint8_t>(cfg.begin() + 42, cfg.begin() + 48),
            (std::vector<uint8_t>{0x4B, 0x4D, 0x48, 0x50, 0x1D, 0x38}));

  const auto top = dir.Read("VORNE.TOP");
  // Five entries of 20 bytes each.
  ASSERT_EQ(top.size(), 100u);
  for (int n = 0; n < 5; ++n) {
    const uint8_t* entry = top.data() + 20 * n;
    // A length of at most 10 keeps the summed bytes in 1..10, clear of the check value at offset
    // 16.
    ASSERT_LE(entry[0], 10);
    int32_t sum = 0, check = 0;
    // The check value is the plain sum of the counted bytes: "AB" would give 65 + 66 = 131, and a
    // length of zero gives 0.
    for (int i = 0; i < entry[0]; ++i) sum += entry[1 + i];
    std::memcpy(&check, entry + 16, 4);
    EXPECT_EQ(check, sum) << "entry " << n + 1 << " would not be shown";
  }
}

TEST(DataSet, ChangesReachTheInstalledFiles) {
  test::DataSet set = test::MinimalDataSet();
  set.SetEntry("VORNE.-0", "FONT-D.FNT", {1, 2, 3});  // replaced in place
  set.SetEntry("VORNE.-0", "EXTRA.DAT", {4});         // appended
  set.RemoveEntry("VORNE.-0", "LUMATIX.PCX");
  set.SetFile("ORDER.-0", {0xDE, 0xAD});  // raw bytes instead of the bank
  set.RemoveFile("VORNE.TOP");
  test::ScratchDir dir;
  set.Install(dir.path());

  const auto bytes = dir.Read("VORNE.-0");
  const auto parsed = test::ParseBank(bytes);
  ASSERT_TRUE(parsed.Intact());
  EXPECT_EQ(test::FindEntry(parsed, "LUMATIX.PCX"), nullptr);
  ASSERT_NE(test::FindEntry(parsed, "FONT-D.FNT"), nullptr);
  // LUMATIX.PCX was removed, so the replaced font is now expected first; removed and appended
  // again, it would stand at the end.
  EXPECT_EQ(parsed.entries[0].header.Name(), "FONT-D.FNT") << "a replaced entry keeps its place";
  EXPECT_EQ(parsed.entries.back().header.Name(), "EXTRA.DAT");
  std::vector<uint8_t> font;
  // The test handed over unpacked bytes, so getting them back through Explode shows that a
  // replacement is packed on its way into the bank.
  ASSERT_EQ(dcl::Explode(test::FindEntry(parsed, "FONT-D.FNT")->packed, font), dcl::ExplodeResult::Ok);
  EXPECT_EQ(font, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dir.Read("ORDER.-0"), (std::vector<uint8_t>{0xDE, 0xAD}));
  EXPECT_FALSE(dir.Exists("VORNE.TOP"));
  EXPECT_TRUE(dir.Exists("VORNE.CFG"));
}

}  // namespace

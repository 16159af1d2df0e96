// The built demo data set: complete for every screen, readable by the
// program's own decoders, and made the same way every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "support/bank_bytes.h"
#include "data_set.h"
#include "dcl/explode.h"
#include "formats/records.h"
#include "formats/pcx.h"
#include "formats/module.h"
#include "formats/screen.h"
#include "support/module_fixture.h"
#include "pictures.h"
#include "png_file.h"
#include "sprites.h"
#include "support/demo_data.h"
#include "support/support.h"

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry of a bank, unpacked, by stored name.
std::map<std::string, std::vector<uint8_t>> Unpack(const std::filesystem::path& bank_path) {
  const auto bytes = ReadAll(bank_path);
  const auto bank = test::ParseBank(bytes);
  EXPECT_TRUE(bank.Intact()) << bank_path;
  std::map<std::string, std::vector<uint8_t>> entries;
  for (const auto& entry : bank.entries) {
    std::vector<uint8_t> out;
    EXPECT_EQ(dcl::Explode(entry.packed, out, nullptr), dcl::ExplodeResult::Ok) << entry.header.Name();
    EXPECT_EQ(out.size(), size_t(entry.header.unpacked_size)) << entry.header.Name();
    EXPECT_FALSE(entries.count(entry.header.Name())) << "two entries named " << entry.header.Name();
    entries.emplace(entry.header.Name(), std::move(out));
  }
  return entries;
}

const demo::Fonts& SourceFonts() {
  static const demo::Fonts fonts{
      demo::ReadTextFont(std::filesystem::path(VORNE_SOURCE_DIR) / "demo/fonts/vga8.txt"),
      demo::ReadTextFont(std::filesystem::path(VORNE_SOURCE_DIR) / "demo/fonts/vga16.txt"),
      demo::ReadTextFont(std::filesystem::path(VORNE_SOURCE_DIR) / "demo/fonts/fixed13.txt")};
  return fonts;
}

class DemoData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vorne_ = new auto(Unpack(test::DemoDataSet() / "VORNE.-0"));
    order_ = new auto(Unpack(test::DemoDataSet() / "order.-0"));
  }
  static void TearDownTestSuite() {
    delete vorne_;
    delete order_;
  }
  static const std::vector<uint8_t>& Vorne(const std::string& name) { return vorne_->at(name); }
  static const std::vector<uint8_t>& Order(const std::string& name) { return order_->at(name); }
  static std::map<std::string, std::vector<uint8_t>>* vorne_;
  static std::map<std::string, std::vector<uint8_t>>* order_;
};
std::map<std::string, std::vector<uint8_t>>* DemoData::vorne_ = nullptr;
std::map<std::string, std::vector<uint8_t>>* DemoData::order_ = nullptr;

TEST_F(DemoData, BothBanksPassTheBankToolsCheck) {
  for (const char* bank : {"VORNE.-0", "order.-0"}) {
    auto r = test::RunExecutable(VORNE_BANK_TOOL, {"verify", (test::DemoDataSet() / bank).string()});
    EXPECT_EQ(r.exit_code, 0) << bank << "\n" << r.out << r.err;
  }
}

TEST_F(DemoData, EveryEntryTheProgramOpensIsThereWithItsSize) {
  for (const char* name : {"LUMATIX.PCX", "GOVER.PCX", "TERMINAL.PCX", "RESUME1.PCX", "ADVERT.1", "ADVERT.2",
                           "ADVERT.3", "ADVERT.4", "ADVERT.5", "FONT-D.FNT", "TOP5.BBK", "INS.4MD"}) {
    EXPECT_TRUE(vorne_->count(name)) << name;
  }
  EXPECT_EQ(Vorne("FONT-D.FNT").size(), 256u * 64u);  // a glyph for every byte value
  EXPECT_TRUE(order_->count("HELP.PCX"));
  EXPECT_TRUE(order_->count("CHAR12.JFT"));
  for (int n = 1; n <= 13; ++n) EXPECT_TRUE(order_->count("HELP" + std::to_string(n) + ".INS")) << n;
  // Full-screen pictures are 320 x 200 in the words the program sizes them by.
  for (const char* name : {"LUMATIX.PCX", "GOVER.PCX", "TERMINAL.PCX", "RESUME1.PCX", "ADVERT.1", "ADVERT.5"}) {
    const auto& pcx = Vorne(name);
    EXPECT_EQ(pcx[12] | pcx[13] << 8, 320) << name;
    EXPECT_EQ(pcx[14] | pcx[15] << 8, 200) << name;
  }
}

// Frames and glyph files: records of u16 width, u16 height and the pixels,
// back to back to the last byte.
std::vector<std::pair<int, int>> SpriteSizes(const std::vector<uint8_t>& file) {
  std::vector<std::pair<int, int>> sizes;
  size_t at = 0;
  while (at + 4 <= file.size()) {
    const int w = file[at] | file[at + 1] << 8, h = file[at + 2] | file[at + 3] << 8;
    sizes.emplace_back(w, h);
    at += 4 + size_t(w) * size_t(h);
  }
  EXPECT_EQ(at, file.size()) << "the last record is cut short";
  return sizes;
}

TEST_F(DemoData, ScoreGlyphsFitTheRowsOfTheHighScoreScreen) {
  const auto sizes = SpriteSizes(Vorne("TOP5.BBK"));
  ASSERT_GE(sizes.size(), 39u);  // A..Z, 0..9, two fillers, the dot
  ASSERT_LE(sizes.size(), 101u);
  for (size_t slot = 0; slot < 36; ++slot) {
    EXPECT_GE(sizes[slot].first, 2) << slot;
    EXPECT_LE(sizes[slot].first, 11) << slot;
    // Rows are 17 pixels apart: a glyph up to 16 high does not reach the next.
    EXPECT_LE(sizes[slot].second, 16) << slot;
  }
  // The dot is drawn 12 rows down and advances 4: it stays on the line.
  EXPECT_LE(sizes[38].first, 4);
  EXPECT_LE(12 + sizes[38].second, 16);
  // The longest row fits its columns: ten letters from x 40 stay left of
  // the score at 160, eight digits from 160 left of the position at 260.
  const int widest_letter = std::max_element(sizes.begin(), sizes.begin() + 26)->first;
  EXPECT_LE(40 + 10 * widest_letter, 160);
  int widest_digit = 0;
  for (size_t d = 26; d < 36; ++d) widest_digit = std::max(widest_digit, sizes[d].first);
  EXPECT_LE(160 + 8 * (widest_digit + 1), 260);
}

TEST_F(DemoData, FramesFontsHoldAFrameForEveryCharacterCode) {
  for (const char* name : {"CHAR12.JFT", "CHAR16.JFT"}) {
    const auto sizes = SpriteSizes(Order(name));
    ASSERT_EQ(sizes.size(), 256u) << name;
    for (int c = 'A'; c <= 'z'; ++c) {
      if (std::isalpha(c)) {
        EXPECT_GT(sizes[size_t(c)].first, 1) << name << " " << char(c);
      }
    }
    // A line moves down 12 pixels: taller frames would overlap the next one.
    for (const auto& [w, h] : sizes) EXPECT_LE(h, 12) << name;
  }
}

// Each stored picture decodes, with the program's own decoder and with
// ImageMagick, to exactly the picture the builder drew.
struct SourcePicture {
  std::string bank, name;
  demo::Canvas canvas;
};

std::vector<SourcePicture> SourcePictures() {
  std::vector<SourcePicture> pictures;
  for (const auto& picture : demo::PictureNames()) {
    pictures.push_back({picture.bank, formats::UpperCaseName(picture.name),
                        demo::SourcePicture(VORNE_SOURCE_DIR "/demo", SourceFonts(), picture.name)});
  }
  return pictures;
}

TEST_F(DemoData, EveryPictureDecodesToItsSourceWithTheProgramsDecoder) {
  for (const auto& source : SourcePictures()) {
    SCOPED_TRACE(source.name);
    const auto& entry = source.bank == "VORNE.-0" ? Vorne(source.name) : Order(source.name);
    std::array<uint8_t, formats::kScreenBytes> screen{};
    const int w = source.canvas.width(), h = source.canvas.height();
    if (w == 320 && h == 200) {
      ASSERT_EQ(formats::pcx::DecodePicture(entry, screen), formats::pcx::Status::kComplete);
    } else {
      // Placed pictures are drawn at a position, sized by Xmax and Ymax.
      ASSERT_EQ(formats::pcx::DecodePictureAt(entry, screen, 0, 0), formats::pcx::Status::kComplete);
    }
    for (int y = 0; y < h; ++y) {
      ASSERT_TRUE(std::equal(screen.begin() + y * 320, screen.begin() + y * 320 + w,
                             source.canvas.pixels().begin() + y * w))
          << "row " << y;
    }
    const auto palette = formats::pcx::PaletteOf(entry);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), source.canvas.palette().begin()));
  }
}

TEST_F(DemoData, EveryPictureDecodesToItsSourceWithImageMagick) {
  const std::filesystem::path convert = "/usr/bin/convert", identify = "/usr/bin/identify";
  if (!std::filesystem::exists(convert) || !std::filesystem::exists(identify)) {
    GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps installs it)";
  }
  test::ScratchDir dir;
  for (const auto& source : SourcePictures()) {
    SCOPED_TRACE(source.name);
    dir.Write("in.pcx", source.bank == "VORNE.-0" ? Vorne(source.name) : Order(source.name));
    auto id = test::RunExecutable(identify.string(), {"-format", "%w %h", (dir / "in.pcx").string()});
    ASSERT_EQ(id.exit_code, 0) << id.err;
    EXPECT_EQ(id.out, std::to_string(source.canvas.width()) + " " + std::to_string(source.canvas.height()));
    auto r = test::RunExecutable(convert.string(), {"PCX:" + (dir / "in.pcx").string(), "-depth", "8",
                                                    "rgb:" + (dir / "out.rgb").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto rgb = dir.Read("out.rgb");
    ASSERT_EQ(rgb.size(), source.canvas.pixels().size() * 3);
    for (size_t k = 0; k < source.canvas.pixels().size(); ++k) {
      const size_t c = source.canvas.pixels()[k];
      for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(rgb[3 * k + i], source.canvas.palette()[3 * c + i] * 4) << "pixel " << k;
      }
    }
  }
}

// The menu draws and erases its bar over the picture and animates some of
// its colours: the picture is drawn for that.
TEST_F(DemoData, MenuPictureIsMadeForTheBarAndTheAnimatedColours) {
  const demo::Canvas menu = demo::SourcePicture(VORNE_SOURCE_DIR "/demo", SourceFonts(), "lumatix.pcx");
  std::set<uint8_t> used(menu.pixels().begin(), menu.pixels().end());
  for (int item = 0; item < 7; ++item) {
    SCOPED_TRACE(item);
    const auto bar = demo::MenuBar(item);
    // The bar is erased in colour 0, so its outline is colour 0 to begin
    // with and the erasing leaves no trace.
    for (int x = bar.x0; x <= bar.x1; ++x) {
      EXPECT_EQ(menu.At(x, bar.y0), 0) << x;
      EXPECT_EQ(menu.At(x, bar.y1), 0) << x;
    }
    for (int y = bar.y0; y <= bar.y1; ++y) {
      EXPECT_EQ(menu.At(bar.x0, y), 0) << y;
      EXPECT_EQ(menu.At(bar.x1, y), 0) << y;
    }
    // The item's name stands inside, clear of the outline on every side.
    int ink = 0, left = 999, right = -1;
    for (int y = bar.y0 + 1; y < bar.y1; ++y)
      for (int x = bar.x0 + 1; x < bar.x1; ++x)
        if (menu.At(x, y) != 0) ++ink, left = std::min(left, x), right = std::max(right, x);
    EXPECT_GT(ink, 40);
    EXPECT_GE(left, bar.x0 + 3);
    EXPECT_LE(right, bar.x1 - 3);
  }
  // The sixteen breathing shades rise in brightness, and the lowest one
  // stands out from the panel's ground.
  auto brightness = [&](int c) {
    return menu.palette()[size_t(c) * 3] + menu.palette()[size_t(c) * 3 + 1] + menu.palette()[size_t(c) * 3 + 2];
  };
  for (int c = 97; c < 112; ++c) EXPECT_GT(brightness(c), brightness(c - 1)) << c;
  EXPECT_GE(brightness(96), brightness(0) + 20);
  // Parts of the picture blink (112..114) and light up (115..117).
  for (int c = 112; c <= 117; ++c) EXPECT_TRUE(used.count(uint8_t(c))) << c;
}

// The program writes text in fixed colours over each background: every one
// of them stands out from the ground it is written on.
TEST_F(DemoData, TextColoursStandOutFromTheirGround) {
  const auto& f = SourceFonts();
  const std::filesystem::path source = VORNE_SOURCE_DIR "/demo";
  std::vector<int> help_inks;
  for (int offset : demo::kHelpColourOffsets)
    for (int shade = 0; shade < demo::kFramesShades; ++shade) {
      help_inks.push_back((demo::kFramesInk + offset + shade) % 256);
    }
  std::vector<int> glyph_inks;
  for (int c = demo::kGlyphInk; c < demo::kGlyphInk + 16; ++c) glyph_inks.push_back(c);
  const struct {
    const char* name;
    demo::Canvas picture;
    std::vector<int> inks;
  } cases[] = {
      {"help.pcx: page text in every colour code, page arrows", demo::SourcePicture(source, f, "help.pcx"), [&] {
         auto inks = help_inks;
         inks.push_back(255);
         return inks;
       }()},
      {"terminal.pcx: score glyphs", demo::SourcePicture(source, f, "terminal.pcx"), glyph_inks},
      {"resume1.pcx: 8x8 font ink and the cursor", demo::SourcePicture(source, f, "resume1.pcx"),
       {demo::kFontInk, 255}},
      {"lumatix.pcx: the bar's brightest shades", demo::SourcePicture(source, f, "lumatix.pcx"), {104, 108, 111}},
  };
  for (const auto& c : cases) {
    auto brightness = [&](int i) {
      const auto& p = c.picture.palette();
      return 3 * p[size_t(i) * 3] + 4 * p[size_t(i) * 3 + 1] + 2 * p[size_t(i) * 3 + 2];
    };
    for (int ink : c.inks) EXPECT_GE(brightness(ink), brightness(0) + 150) << c.name << ": colour " << ink;
  }
}

TEST_F(DemoData, HelpPagesUseOnlyKnownCommandsAndNameEntriesOfTheirBank) {
  std::set<char> commands;
  std::set<uint8_t> colour_codes;
  bool half_line = false;
  for (int n = 1; n <= 13; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    const auto& page = Order("HELP" + std::to_string(n) + ".INS");
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.back(), '\n');  // the screen drops the last character of every line
    EXPECT_EQ(std::count(page.begin(), page.end(), '\r'), 0);
    std::string text(page.begin(), page.end());
    size_t lines = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
      const size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      ASSERT_FALSE(line.empty());
      EXPECT_LE(line.size(), 80u);
      ASSERT_NE(std::string("-*^#!").find(line[0]), std::string::npos) << line;
      commands.insert(line[0]);
      if (line == "-") half_line = true;
      for (char c : line) {
        if (uint8_t(c) >= 0xC8 && uint8_t(c) <= 0xCE) colour_codes.insert(uint8_t(c));
      }
      if (line[0] == '*') {
        EXPECT_TRUE(order_->count(formats::UpperCaseName(line.substr(1)))) << line;
      }
      if (line[0] == '^') {
        EXPECT_TRUE(order_->count(formats::UpperCaseName(line.substr(9)))) << line;
      }
    }
    EXPECT_LE(lines, 30u);
  }
  // Every command of the markup is used somewhere, and every colour code.
  EXPECT_EQ(commands, (std::set<char>{'-', '*', '^', '#', '!'}));
  EXPECT_TRUE(half_line);
  EXPECT_EQ(colour_codes.size(), 7u);
}

TEST_F(DemoData, TuneLoadsWithinTheLoadersLimits) {
  const auto& entry = Vorne("INS.4MD");
  EXPECT_LE(entry.size(), formats::kMaxEntryBytes);
  test::DecodedModule decoded;
  ASSERT_EQ(test::DecodeModule(entry, true, decoded), formats::ModuleStatus::Ok);
  EXPECT_EQ(decoded.instrument_records, 31);
  EXPECT_GE(decoded.song_length, 8);
  int sounding = 0;
  for (const auto& sample : decoded.samples) sounding += !sample.empty();
  EXPECT_GE(sounding, 4);
}

// The stored tune is what vorne-mod2bank makes of the source, and the
// converter reports nothing dropped or changed: only its summary line.
TEST_F(DemoData, TuneIsTheModuleConverterOutputWithNothingDropped) {
  test::ScratchDir dir;
  auto r = test::RunExecutable(VORNE_MOD2BANK, {VORNE_SOURCE_DIR "/demo/tune/menu.mod", (dir / "ins.4md").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_NE(r.out.find("31 instrument records, 6 of 6 stored patterns kept"), std::string::npos) << r.out;
  EXPECT_EQ(dir.Read("ins.4md"), Vorne("INS.4MD"));
}

TEST(DemoDataFiles, SettingsScoresAndSlotsHoldTheIntendedRecords) {
  const auto dir = test::DemoDataSet();
  const auto cfg = ReadAll(dir / "VORNE.CFG");
  ASSERT_EQ(cfg.size(), 53u);
  formats::SettingsRecord settings;
  std::memcpy(&settings, cfg.data(), sizeof settings);
  EXPECT_EQ(settings.SoundDevice, 2);
  EXPECT_EQ(int{settings.SbPort}, 0x220);  // a copy: the record's words are unaligned
  EXPECT_EQ(settings.SbIrq, 7);
  EXPECT_EQ(settings.VideoCard, 2);
  EXPECT_EQ(settings.KeyCodeUp, 0x48);
  EXPECT_EQ(settings.KeyCodeFire1, 0x1D);
  EXPECT_EQ(settings.KeyCodeFire2, 0x38);

  const auto top = ReadAll(dir / "VORNE.TOP");
  ASSERT_EQ(top.size(), 100u);
  formats::ScoreRecord scores;
  std::memcpy(&scores, top.data(), sizeof scores);
  for (const auto& entry : scores.Entries) {
    ASSERT_GT(entry.NameLength, 0);
    ASSERT_LE(entry.NameLength, 10);
    int32_t sum = 0;
    for (int i = 0; i < entry.NameLength; ++i) sum += uint8_t(entry.Name[i]);
    EXPECT_EQ(int32_t{entry.NameCheck}, sum);
  }
  for (int n = 0; n < 4; ++n) EXPECT_GT(int32_t{scores.Entries[n].Score}, int32_t{scores.Entries[n + 1].Score});

  struct Slot {
    const char* file;
    const char* name;  // nullptr: no file
    uint8_t major, minor;
  } slots[] = {{"slot.1", "ICE CAVES", 2, 4},
               {"slot.2", nullptr, 0, 0},
               {"slot.3", "", 5, 1},
               {"slot.4", "THE OBSERVATORY", 6, 11},
               {"slot.5", nullptr, 0, 0}};
  for (const auto& slot : slots) {
    SCOPED_TRACE(slot.file);
    if (!slot.name) {
      EXPECT_FALSE(std::filesystem::exists(dir / slot.file));
      continue;
    }
    auto bytes = ReadAll(dir / slot.file);
    ASSERT_EQ(bytes.size(), sizeof(formats::SlotRecord));
    formats::ScrambleSlot(bytes, formats::kSlotKey);
    formats::SlotRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    EXPECT_EQ(std::string(record.Name, record.NameLength), slot.name);
    formats::SettingsRecord expected = demo::DemoSettings();
    expected.ProgressMajor = slot.major;
    expected.ProgressMinor = slot.minor;
    EXPECT_EQ(std::memcmp(&record.Settings, &expected, sizeof expected), 0);
    // The position the saved-games screen shows comes from record bytes 40, 41.
    EXPECT_EQ(bytes[40], slot.major);
    EXPECT_EQ(bytes[41], slot.minor);
  }
}

// Each variant differs from the standard set in its one point only.
TEST(DemoDataFiles, VariantsChangeOnlyWhatTheyAreFor) {
  const auto standard = test::DemoDataSet();
  auto same_except = [&](const std::filesystem::path& dir, std::set<std::string> changed) {
    for (const auto& name : demo::DataSetFileNames()) {
      if (changed.count(name)) continue;
      EXPECT_EQ(std::filesystem::exists(dir / name), std::filesystem::exists(standard / name)) << name;
      if (std::filesystem::exists(dir / name)) {
        EXPECT_EQ(ReadAll(dir / name), ReadAll(standard / name)) << name;
      }
    }
  };
  const auto wrong = test::DemoDataSet("wrong-namecheck");
  same_except(wrong, {"VORNE.TOP"});
  const auto a = ReadAll(standard / "VORNE.TOP"), b = ReadAll(wrong / "VORNE.TOP");
  ASSERT_EQ(b.size(), 100u);
  std::vector<size_t> differing;
  for (size_t k = 0; k < 100; ++k)
    if (a[k] != b[k]) differing.push_back(k);
  // Entry 2's NameCheck (bytes 20 + 16 .. 20 + 19) alone.
  ASSERT_FALSE(differing.empty());
  EXPECT_GE(differing.front(), 36u);
  EXPECT_LE(differing.back(), 39u);

  same_except(test::DemoDataSet("no-order"), {"order.-0"});
  EXPECT_FALSE(std::filesystem::exists(test::DemoDataSet("no-order") / "order.-0"));
  same_except(test::DemoDataSet("no-slots"), {"slot.1", "slot.2", "slot.3", "slot.4", "slot.5"});
  for (int n = 1; n <= 5; ++n)
    EXPECT_FALSE(std::filesystem::exists(test::DemoDataSet("no-slots") / ("slot." + std::to_string(n))));
  same_except(test::DemoDataSet("short-slot"), {"slot.1"});
  const auto cut = ReadAll(test::DemoDataSet("short-slot") / "slot.1");
  const auto whole = ReadAll(standard / "slot.1");
  ASSERT_EQ(cut.size(), 40u);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
  EXPECT_THROW(test::DemoDataSet("no-such-variant"), std::invalid_argument);
}

TEST(DemoBuilder, MakesTheSameBytesEveryTime) {
  test::ScratchDir dir;
  for (const char* out : {"one", "two"}) {
    auto r = test::RunExecutable(VORNE_DEMO_BUILDER,
                                 {"--source", VORNE_SOURCE_DIR "/demo", "--out", (dir / out).string()}, 120);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  for (const auto& name : demo::DataSetFileNames()) {
    EXPECT_EQ(std::filesystem::exists(dir / "one" / name), std::filesystem::exists(test::DemoDataSet() / name));
    if (!std::filesystem::exists(dir / "one" / name)) continue;
    EXPECT_EQ(ReadAll(dir / "one" / name), ReadAll(dir / "two" / name)) << name;
    EXPECT_EQ(ReadAll(dir / "one" / name), ReadAll(test::DemoDataSet() / name)) << name;
  }
}

TEST(DemoBuilder, RefusesBadUseAndRemovesWhatAVariantLeavesOut) {
  test::ScratchDir dir;
  const std::string source = VORNE_SOURCE_DIR "/demo";
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"--source", source}, 2, "usage:"},
      {{"--source", source, "--out", (dir / "x").string(), "--variant", "bogus"}, 2, "unknown variant bogus"},
      {{"--source", source, "--out", source + "/built"}, 1, "inside the sources"},
      {{"--source", (dir / "nothing").string(), "--out", (dir / "y").string()}, 1, "cannot read"},
  };
  for (const auto& c : cases) {
    auto r = test::RunExecutable(VORNE_DEMO_BUILDER, c.args, 120);
    EXPECT_EQ(r.exit_code, c.code) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(source + "/built"));
  // A variant built over a complete set takes away the files it has not.
  const std::string out = (dir / "set").string();
  ASSERT_EQ(test::RunExecutable(VORNE_DEMO_BUILDER, {"--source", source, "--out", out}, 120).exit_code, 0);
  ASSERT_TRUE(std::filesystem::exists(dir / "set" / "order.-0"));
  ASSERT_EQ(test::RunExecutable(VORNE_DEMO_BUILDER, {"--source", source, "--out", out, "--variant", "no-order"}, 120)
                .exit_code,
            0);
  EXPECT_FALSE(std::filesystem::exists(dir / "set" / "order.-0"));
  EXPECT_TRUE(std::filesystem::exists(dir / "set" / "VORNE.-0"));
}

// The builder draws no screens of its own (a second drawing drifts from the
// program's): --preview is refused, pointing to the script that takes them
// from the program's headless runs, and nothing is built.
TEST(DemoBuilder, PreviewIsRefusedInFavourOfTheProgramsOwnScreens) {
  test::ScratchDir dir;
  auto r = test::RunExecutable(VORNE_DEMO_BUILDER, {"--source", VORNE_SOURCE_DIR "/demo", "--out",
                                                    (dir / "set").string(), "--preview", (dir / "look").string()},
                               120);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("scripts/update-screens"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "set"));
  EXPECT_FALSE(std::filesystem::exists(dir / "look"));
}

// A picture exported with --pictures and put into demo/pictures/ takes the
// place of the drawn one: all of them exported and put back give the very
// same data set; a changed one is stored as changed; a wrong one stops the
// build.
TEST(DemoBuilder, PicturesFromPngFilesTakeThePlaceOfTheDrawnOnes) {
  test::ScratchDir dir;
  const std::filesystem::path source = VORNE_SOURCE_DIR "/demo";
  std::filesystem::create_directories(dir / "demo");
  for (const char* part : {"fonts", "help", "tune"}) {
    std::filesystem::copy(source / part, dir / "demo" / part, std::filesystem::copy_options::recursive);
  }
  auto r = test::RunExecutable(VORNE_DEMO_BUILDER, {"--source", source.string(), "--out", (dir / "set").string(),
                                                    "--pictures", (dir / "demo" / "pictures").string()},
                               120);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto rebuilt = demo::BuildDataSet(dir / "demo", demo::Variant{});
  for (const auto& [name, bytes] : rebuilt) EXPECT_EQ(bytes, ReadAll(test::DemoDataSet() / name)) << name;

  demo::Canvas changed(320, 200, 7);
  changed.SetColour(7, {10, 20, 30});
  changed.Fill(0, 0, 9, 9, 0xC3);
  dir.Write("demo/pictures/advert.3.png", demo::EncodePng(changed));
  const auto with_change = demo::BuildDataSet(dir / "demo", demo::Variant{});
  const auto entries = test::ParseBank(with_change.at("VORNE.-0"));
  const auto* advert = test::FindEntry(entries, "ADVERT.3");
  ASSERT_NE(advert, nullptr);
  std::vector<uint8_t> pcx;
  ASSERT_EQ(dcl::Explode(advert->packed, pcx, nullptr), dcl::ExplodeResult::Ok);
  std::array<uint8_t, formats::kScreenBytes> screen{};
  ASSERT_EQ(formats::pcx::DecodePicture(pcx, screen), formats::pcx::Status::kComplete);
  EXPECT_TRUE(std::equal(screen.begin(), screen.end(), changed.pixels().begin()));
  EXPECT_EQ(formats::pcx::PaletteOf(pcx)[7 * 3 + 2], 30);

  const struct {
    std::vector<uint8_t> file;
    const char* says;
  } wrong[] = {
      {demo::EncodePng(demo::Canvas(100, 100, 0)), "a full-screen picture is 320 x 200"},
      {{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, "is not a readable PNG"},
  };
  for (const auto& w : wrong) {
    dir.Write("demo/pictures/advert.3.png", w.file);
    try {
      demo::BuildDataSet(dir / "demo", demo::Variant{});
      ADD_FAILURE() << "accepted: " << w.says;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(w.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("advert.3.png"), std::string::npos) << e.what();
    }
  }
}

}  // namespace

// The module converter: what it keeps, what it drops and reports, and that
// the menu's loader takes everything it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "convert.h"
#include "music/module.h"
#include "support/module_fixture.h"
#include "support/support.h"

namespace {

using test::ModuleCell;
using test::TestModule;

// Sample bytes whose low four bits are 0 survive the trip to four bits.
test::ModuleInstrument Coarse(size_t bytes, uint8_t volume = 64) {
  test::ModuleInstrument in;
  for (size_t i = 0; i < bytes; ++i) in.sample.push_back(int8_t(((i * 5) % 16) * 16 - 128));
  in.volume = volume;
  return in;
}

TestModule Clean() {
  TestModule song;
  song.instruments = {Coarse(64), Coarse(100, 30)};
  song.instruments[1].repeat_start = 20;
  song.instruments[1].repeat_length = 80;
  song.song_length = 2;
  song.orders = {1, 0};
  song.Cell(0, 0, 0) = ModuleCell{428, 1, 0x3, 4};
  song.Cell(0, 1, 1) = ModuleCell{113, 2, 0xA, 0x21};
  song.Cell(1, 2, 2) = ModuleCell{856, 1, 0xF, 31};
  song.Cell(1, 3, 3) = ModuleCell{0, 0, 0xD, 0};
  song.Cell(1, 4, 3) = ModuleCell{0, 0, 0xB, 1};
  return song;
}

bool Convert(const std::vector<uint8_t>& mod, std::vector<uint8_t>& entry, mod2bank::Report& report) {
  std::string error;
  bool ok = mod2bank::Convert(mod, entry, report, error);
  EXPECT_TRUE(ok) << error;
  return ok;
}

TEST(Mod2Bank, ModuleUsingOnlyWhatTheMenuPlaysConvertsExactly) {
  for (const char* signature : {"M.K.", "15 instruments"}) {
    SCOPED_TRACE(signature);
    TestModule song = Clean();
    song.signature = signature;
    std::vector<uint8_t> entry;
    mod2bank::Report report;
    ASSERT_TRUE(Convert(test::ModuleFile(song), entry, report));
    EXPECT_EQ(entry, test::ModuleEntry(song));
    // Only the summary, and the one thing the menu plays its own way: the
    // 3xx cell that also names an instrument restarts the sample.
    const auto lines = report.Lines();
    ASSERT_EQ(lines.size(), 2u) << lines.back();
    EXPECT_THAT(lines[1], testing::HasSubstr("3xx with a note and an instrument"));
    test::DecodedModule m;
    EXPECT_EQ(test::DecodeModule(entry, false, m), formats::ModuleStatus::Ok);
  }
}

TEST(Mod2Bank, DropsAndReportsWhatTheMenuCannotPlay) {
  TestModule song = Clean();
  song.signature = "M!K!";
  song.instruments[0].finetune = 3;
  song.instruments[0].volume = 70;
  song.instruments[0].sample[0] = 0x13;  // low bits lost
  song.instruments[1].repeat_start = 60;
  song.instruments[1].repeat_length = 60;  // ends 20 bytes past the sample
  song.instruments.push_back(Coarse(80));
  song.instruments[2].repeat_start = 10;
  song.instruments[2].repeat_length = 12;  // under 10 words
  song.Cell(0, 10, 0) = ModuleCell{424, 1, 0x4, 0x44};  // finetuned period, vibrato
  song.Cell(0, 11, 0) = ModuleCell{0, 0, 0x0, 0x37};    // arpeggio
  song.Cell(0, 12, 0) = ModuleCell{0, 0, 0xF, 125};     // tempo
  song.Cell(0, 13, 0) = ModuleCell{0, 0, 0xD, 0x16};    // break to row 16
  song.Cell(0, 14, 0) = ModuleCell{0, 0, 0xE, 0xC3};
  song.Cell(0, 15, 0) = ModuleCell{0, 0, 0x4, 0x01};
  song.orders = {1, 0, 2};  // behind the song length: pattern 2 is never played
  song.Cell(2, 0, 0) = ModuleCell{428, 1, 0, 0};
  std::vector<uint8_t> entry;
  mod2bank::Report report;
  ASSERT_TRUE(Convert(test::ModuleFile(song), entry, report));
  EXPECT_EQ(report.patterns_in, 3);
  EXPECT_EQ(report.patterns_out, 2);
  EXPECT_EQ(report.dropped_effects, (std::map<int, int>{{0x4, 2}, {0xE, 1}}));
  EXPECT_EQ(report.dropped_arpeggios, 1);
  EXPECT_EQ(report.dropped_tempo_changes, 1);
  EXPECT_EQ(report.dropped_break_parameters, 1);
  EXPECT_EQ(report.snapped_periods, 1);
  EXPECT_EQ(report.dropped_finetunes, 1);
  EXPECT_EQ(report.clamped_volumes, 1);
  EXPECT_EQ(report.clamped_loops, 1);
  EXPECT_EQ(report.dropped_loops, 1);
  EXPECT_EQ(report.rounded_samples, 1);

  test::DecodedModule m;
  ASSERT_EQ(test::DecodeModule(entry, false, m), formats::ModuleStatus::Ok);
  EXPECT_EQ(m.instrument_records, 31);  // "M!K!" written as "M.K."
  EXPECT_EQ(m.pattern_count, 2);
  EXPECT_EQ(m.sample_volume[0], 64);
  EXPECT_EQ(m.repeat_start[1], 60);
  EXPECT_EQ(m.repeat_length[1], 40);
  EXPECT_EQ(m.repeat_length[2], 0);
  auto cell = [&](int row) { return std::vector<uint8_t>(m.patterns.begin() + row * 16, m.patterns.begin() + row * 16 + 4); };
  EXPECT_EQ(cell(10), (std::vector<uint8_t>{0, 1, 0, 0}));  // 424 became 428, note 0
  EXPECT_EQ(cell(11), (std::vector<uint8_t>{127, 0, 0, 0}));
  EXPECT_EQ(cell(12), (std::vector<uint8_t>{127, 0, 0, 0}));
  EXPECT_EQ(cell(13), (std::vector<uint8_t>{127, 0, 0xD, 0}));
  EXPECT_EQ(m.samples[0][0], 0x10);  // 13h rounds to 10h
  EXPECT_EQ(m.samples[2], std::vector<int8_t>(song.instruments[2].sample.begin(), song.instruments[2].sample.end()));
}

TEST(Mod2Bank, RefusesWhatCannotBeConverted) {
  struct Case {
    const char* what;
    void (*change)(TestModule&);
  } cases[] = {
      {"eight channels", [](TestModule& s) { s.signature = "FLT8"; }},
      {"an empty song", [](TestModule& s) { s.song_length = 0; }},
      {"pattern 63 played", [](TestModule& s) { s.orders = {63}; s.song_length = 1; s.Cell(63, 0, 0) = {}; }},
  };
  for (const auto& c : cases) {
    TestModule song = Clean();
    c.change(song);
    auto mod = test::ModuleFile(song);
    std::vector<uint8_t> entry;
    mod2bank::Report report;
    std::string error;
    EXPECT_FALSE(mod2bank::Convert(mod, entry, report, error)) << c.what;
    EXPECT_FALSE(error.empty());
  }
  // The file ends inside the last sample: padded and said so.
  auto mod = test::ModuleFile(Clean());
  mod.resize(mod.size() - 10);
  std::vector<uint8_t> entry;
  mod2bank::Report report;
  ASSERT_TRUE(Convert(mod, entry, report));
  EXPECT_EQ(report.padded_samples, 1);
  test::DecodedModule m;
  EXPECT_EQ(test::DecodeModule(entry, false, m), formats::ModuleStatus::Ok);
}

// One or two cells on top of a module that is otherwise clean: what the
// converter changes and what it reports it keeps.
TEST(Mod2Bank, AdjustsOrReportsWhatPlaysDifferentlyFromATracker) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, ModuleCell>> cells;  // channel, cell on rows 20, 21, ...
    int mod2bank::Report::*field;                   // the count that goes up by one per cell
    int expected;
    ModuleCell written;                             // the first cell as the menu reads it
  };
  using R = mod2bank::Report;
  const Case cases[] = {
      {"C41h", {{0, {0, 0, 0xC, 0x41}}}, &R::clamped_volume_effects, 1, {0, 0, 0xC, 0x40}},
      {"CFFh", {{0, {0, 0, 0xC, 0xFF}}}, &R::clamped_volume_effects, 1, {0, 0, 0xC, 0x40}},
      {"C40h is kept", {{0, {0, 0, 0xC, 0x40}}}, &R::clamped_volume_effects, 0, {0, 0, 0xC, 0x40}},
      {"F00", {{0, {0, 0, 0xF, 0}}}, &R::dropped_speed_zero, 1, {0, 0, 0, 0}},
      {"F01 is kept", {{0, {0, 0, 0xF, 1}}}, &R::dropped_speed_zero, 0, {0, 0, 0xF, 1}},
      {"a note alone", {{1, {428, 0, 0, 0}}}, &R::notes_without_instrument, 1, {428, 0, 0, 0}},
      {"a note alone as a portamento target", {{1, {428, 0, 0x3, 4}}}, &R::notes_without_instrument, 0,
       {428, 0, 0x3, 4}},
      {"an instrument alone", {{2, {0, 2, 0, 0}}}, &R::instruments_without_note, 1, {0, 2, 0, 0}},
      {"5xy with a note", {{0, {428, 0, 0x5, 0x10}}}, &R::portamento_strikes, 1, {428, 0, 0x5, 0x10}},
      {"3xx with a note and an instrument", {{0, {428, 1, 0x3, 2}}}, &R::portamento_strikes, 1,
       {428, 1, 0x3, 2}},
      {"300 after 1xx on its channel", {{3, {0, 0, 0x1, 2}}, {3, {0, 0, 0x3, 0}}}, &R::portamento_after_slides, 1,
       {0, 0, 0x1, 2}},
      {"5xy and 300 after 2xx on their channel", {{3, {0, 0, 0x2, 2}}, {3, {0, 0, 0x5, 1}}, {3, {0, 0, 0x3, 0}}},
       &R::portamento_after_slides, 2, {0, 0, 0x2, 2}},
      {"300 with the slide on another channel", {{2, {0, 0, 0x1, 2}}, {3, {0, 0, 0x3, 0}}},
       &R::portamento_after_slides, 0, {0, 0, 0x1, 2}},
      {"301 after 1xx sets its own amount", {{3, {0, 0, 0x1, 2}}, {3, {0, 0, 0x3, 1}}}, &R::portamento_after_slides,
       0, {0, 0, 0x1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestModule song = Clean();
    for (size_t i = 0; i < c.cells.size(); ++i) song.Cell(1, 20 + int(i), c.cells[i].first) = c.cells[i].second;
    std::vector<uint8_t> entry;
    mod2bank::Report report;
    ASSERT_TRUE(Convert(test::ModuleFile(song), entry, report));
    const mod2bank::Report clean = [] {
      std::vector<uint8_t> e;
      mod2bank::Report r;
      Convert(test::ModuleFile(Clean()), e, r);
      return r;
    }();
    EXPECT_EQ(report.*c.field - clean.*c.field, c.expected);
    const bool new_kind = c.expected != 0 && clean.*c.field == 0;
    EXPECT_EQ(report.Lines().size() - clean.Lines().size(), new_kind ? 1u : 0u) << "one line for each kind";

    TestModule written = Clean();
    for (size_t i = 0; i < c.cells.size(); ++i) written.Cell(1, 20 + int(i), c.cells[i].first) = c.cells[i].second;
    written.Cell(1, 20, c.cells[0].first) = c.written;
    EXPECT_EQ(entry, test::ModuleEntry(written));
  }

  std::vector<uint8_t> entry;
  mod2bank::Report report;
  TestModule song = Clean();
  song.Cell(0, 30, 0) = ModuleCell{0, 0, 0xC, 0x50};
  song.Cell(0, 31, 0) = ModuleCell{0, 0, 0xF, 0};
  ASSERT_TRUE(Convert(test::ModuleFile(song), entry, report));
  const auto lines = report.Lines();
  EXPECT_THAT(lines, testing::Contains("1 cells: volume (Cxx) above 40h set to 40h"));
  EXPECT_THAT(lines, testing::Contains("1 cells: speed 0 (F00) dropped, as a tracker ignores it"));
}

// A cell naming instrument 32 or higher makes the menu's loader refuse the
// whole tune, so the converter refuses it too and says where it is.
TEST(Mod2Bank, RefusesWhatTheMenusLoaderWouldRefuse) {
  for (uint8_t instrument : {uint8_t(32), uint8_t(0x41), uint8_t(255)}) {
    SCOPED_TRACE(int(instrument));
    TestModule song = Clean();
    song.Cell(1, 7, 2) = ModuleCell{428, instrument, 0, 0};
    std::vector<uint8_t> entry;
    mod2bank::Report report;
    std::string error;
    EXPECT_FALSE(mod2bank::Convert(test::ModuleFile(song), entry, report, error));
    EXPECT_EQ(error, "pattern 1, row 7, channel 2 names instrument " + std::to_string(instrument) +
                         "; a module has instruments 1 to 31");
    EXPECT_TRUE(entry.empty());
  }
  // Instrument 31 plays, and a pattern the song never reaches is not written.
  TestModule song = Clean();
  song.Cell(1, 7, 2) = ModuleCell{428, 31, 0, 0};
  song.orders = {1, 0, 2};
  song.Cell(2, 0, 0) = ModuleCell{428, 200, 0, 0};
  std::vector<uint8_t> entry;
  mod2bank::Report report;
  ASSERT_TRUE(Convert(test::ModuleFile(song), entry, report));
  test::DecodedModule m;
  EXPECT_EQ(test::DecodeModule(entry, false, m), formats::ModuleStatus::Ok);
}

// The converter and the loader agree on the longest sample: one a block
// takes, in whole words. A longer one is cut to exactly that and loads; one
// byte (a word) more would be refused.
TEST(Mod2Bank, CutsALongSampleToTheLongestTheLoaderTakes) {
  ASSERT_EQ(formats::kMaxStoredSampleLength, 65502u);
  const struct {
    size_t bytes;
    uint32_t converted;
    int shortened;
  } cases[] = {{65500, 65500, 0}, {65502, 65502, 0}, {65504, 65502, 1}, {131070, 65502, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestModule song = Clean();
    song.instruments[0] = Coarse(c.bytes);
    std::vector<uint8_t> entry;
    mod2bank::Report report;
    ASSERT_TRUE(Convert(test::ModuleFile(song), entry, report));
    EXPECT_EQ(report.shortened_samples, c.shortened);
    test::DecodedModule m;
    ASSERT_EQ(test::DecodeModule(entry, false, m), formats::ModuleStatus::Ok);
    EXPECT_EQ(m.sample_length[0], c.converted);
  }
  // The word after the longest is what the loader refuses.
  TestModule song = Clean();
  song.instruments[0].stored_length_words = int32_t(formats::kMaxStoredSampleLength / 2 + 1);
  test::DecodedModule m;
  EXPECT_EQ(test::DecodeModule(test::ModuleEntry(song), false, m), formats::ModuleStatus::SampleTooLong);
}

test::RunResult RunTool(const std::string& tool, const std::vector<std::string>& args) {
  auto result = test::RunExecutable(tool, args, 60);
  if (result.timed_out) ADD_FAILURE() << tool << " did not finish";
  return result;
}

TEST(Mod2Bank, CommandLine) {
  test::ScratchDir dir;
  dir.Write("in.mod", test::ModuleFile(Clean()));
  auto bad = test::ModuleFile(Clean());
  std::memcpy(bad.data() + 1080, "8CHN", 4);
  dir.Write("bad.mod", bad);
  TestModule loud = Clean();
  loud.Cell(0, 9, 1) = ModuleCell{0, 0, 0xC, 0x7F};
  dir.Write("loud.mod", test::ModuleFile(loud));
  TestModule wrong = Clean();
  wrong.Cell(1, 7, 2) = ModuleCell{428, 32, 0, 0};
  dir.Write("wrong.mod", test::ModuleFile(wrong));
  const std::string in = (dir / "in.mod").string();

  auto converted = RunTool(VORNE_MOD2BANK_PATH, {in, (dir / "ins.4md").string()});
  EXPECT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(dir.Read("ins.4md"), test::ModuleEntry(Clean()));
  auto reported = RunTool(VORNE_MOD2BANK_PATH, {(dir / "loud.mod").string(), (dir / "loud.4md").string()});
  EXPECT_EQ(reported.exit_code, 0);
  EXPECT_THAT(reported.out, testing::HasSubstr("1 cells: volume (Cxx) above 40h set to 40h\n"));
  auto quiet = RunTool(VORNE_MOD2BANK_PATH, {"--quiet", (dir / "loud.mod").string(), (dir / "quiet.4md").string()});
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(dir.Read("quiet.4md"), dir.Read("loud.4md"));

  // A module larger than any the menu plays, as a sparse file.
  { std::ofstream(dir / "huge.mod"); }
  std::filesystem::resize_file(dir / "huge.mod", (size_t(16) << 20) + 1);

  // Each refusal exits 1 with the path and the reason, and writes nothing.
  struct Refusal {
    std::string input;
    std::string message;
  };
  const Refusal refusals[] = {
      {(dir / "bad.mod").string(), "bad.mod: "},
      {(dir / "wrong.mod").string(), "wrong.mod: pattern 1, row 7, channel 2 names instrument 32"},
      {dir.path().string(), dir.path().string() + ": is a directory"},
      {"/dev/zero", "/dev/zero: larger than 16 MB"},
      {(dir / "huge.mod").string(), "huge.mod: larger than 16 MB"},
      {(dir / "missing.mod").string(), "missing.mod: No such file or directory"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.input);
    auto result = RunTool(VORNE_MOD2BANK_PATH, {r.input, (dir / "x.4md").string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, testing::HasSubstr(r.message));
    EXPECT_FALSE(dir.Exists("x.4md"));
  }
  // The output is a directory.
  auto onto_dir = RunTool(VORNE_MOD2BANK_PATH, {in, dir.path().string()});
  EXPECT_EQ(onto_dir.exit_code, 1);
  EXPECT_THAT(onto_dir.err, testing::HasSubstr(dir.path().string() + ": is a directory"));

  // The output's name is never written through: a symbolic link is replaced
  // by the file, a name with a second hard link is refused.
  dir.Write("elsewhere", std::string("keep"));
  std::filesystem::create_symlink(dir / "elsewhere", dir / "link.4md");
  EXPECT_EQ(RunTool(VORNE_MOD2BANK_PATH, {in, (dir / "link.4md").string()}).exit_code, 0);
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "link.4md"));
  EXPECT_EQ(dir.Read("link.4md"), test::ModuleEntry(Clean()));
  std::filesystem::create_hard_link(dir / "elsewhere", dir / "hard.4md");
  auto hard = RunTool(VORNE_MOD2BANK_PATH, {in, (dir / "hard.4md").string()});
  EXPECT_EQ(hard.exit_code, 1);
  EXPECT_THAT(hard.err, testing::HasSubstr("hard links"));
  EXPECT_EQ(dir.Read("elsewhere"), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));

  // Usage: --help on standard output with 0, mistakes with 2, for both tools.
  for (const char* tool : {VORNE_MOD2BANK_PATH, VORNE_DEMO_TUNE_PATH}) {
    SCOPED_TRACE(tool);
    auto help = RunTool(tool, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.out, testing::StartsWith("usage: "));
    EXPECT_EQ(RunTool(tool, {"--bogus", "a", "b"}).exit_code, 2);
    EXPECT_EQ(RunTool(tool, {}).exit_code, 2);
  }
  EXPECT_EQ(RunTool(VORNE_MOD2BANK_PATH, {"only-one-argument"}).exit_code, 2);

  // The demo tune converts cleanly.
  EXPECT_EQ(RunTool(VORNE_DEMO_TUNE_PATH, {(dir / "demo.mod").string()}).exit_code, 0);
  EXPECT_EQ(RunTool(VORNE_MOD2BANK_PATH, {(dir / "demo.mod").string(), (dir / "demo.4md").string()}).exit_code, 0);
}

}  // namespace

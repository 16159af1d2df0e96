// The module converter: what it keeps, what it drops and reports, and that
// the menu's loader takes everything it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
  // The bytes run -128, -48, 32, 112, -64 and so on. As 5 is odd, each run of 16 bytes visits all
  // 16 levels that four bits can hold.
  for (size_t i = 0; i < bytes; ++i) in.sample.push_back(int8_t(((i * 5) % 16) * 16 - 128));
  in.volume = volume;
  return in;
}

// A song with nothing to drop, which the other tests then spoil one feature at a time. Its periods
// are exact table values, its loop ends right at the sample's end (20 + 80 = 100), its pattern
// break has parameter 0, and its Fh parameter 31 is a speed, not a tempo.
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

// Passes the result back as well as recording the error text, so that a caller can stop with
// ASSERT_TRUE before it looks at an entry that was not made.
bool Convert(const std::vector<uint8_t>& mod, std::vector<uint8_t>& entry, mod2bank::Report& report) {
  std::string error;
  bool ok = mod2bank::Convert(mod, entry, report, error);
  EXPECT_TRUE(ok) << error;
  return ok;
}

TEST(Mod2Bank, ModuleUsingOnlyWhatTheMenuPlaysConvertsExactly) {
  // A string that is no known signature selects the layout with 15 instrument records, so both
  // header sizes go through the same checks.
  for (const char* signature : {"M.K.", "15 instruments"}) {
    SCOPED_TRACE(signature);
    TestModule song = Clean();
    song.signature = signature;
    std::vector<uint8_t> entry;
    mod2bank::Report report;
    ASSERT_TRUE(Convert(test::ModuleFile(song), entry, report));
    EXPECT_EQ(entry, test::ModuleEntry(song));
    EXPECT_EQ(report.Lines().size(), 1u) << report.Lines().back();  // only the summary
    test::DecodedModule m;
    EXPECT_EQ(test::DecodeModule(entry, false, m), formats::ModuleStatus::Ok);
  }
}

// Each change below should move one counter of the report, and the decoded entry then shows what
// was written in place of the dropped data.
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
  // Effect 4 stands in rows 10 and 15 and effect Eh in row 14. Arpeggio, tempo and break
  // parameters have counters of their own and must not appear in this map.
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
  // The loop started at 60 in a sample of 100 bytes, so 40 of its 60 bytes remain, which is still
  // above the 20-byte minimum.
  EXPECT_EQ(m.repeat_length[1], 40);
  EXPECT_EQ(m.repeat_length[2], 0);
  // Cuts one channel 0 cell out of pattern 0. A row is 16 bytes, four channels of four bytes, and
  // a decoded cell holds note, instrument, effect and parameter.
  auto cell = [&](int row) { return std::vector<uint8_t>(m.patterns.begin() + row * 16, m.patterns.begin() + row * 16 + 4); };
  EXPECT_EQ(cell(10), (std::vector<uint8_t>{0, 1, 0, 0}));  // 424 became 428, note 0
  EXPECT_EQ(cell(11), (std::vector<uint8_t>{127, 0, 0, 0}));
  EXPECT_EQ(cell(12), (std::vector<uint8_t>{127, 0, 0, 0}));
  // The break itself is kept and only its target row is cleared.
  EXPECT_EQ(cell(13), (std::vector<uint8_t>{127, 0, 0xD, 0}));
  EXPECT_EQ(m.samples[0][0], 0x10);  // 13h rounds to 10h
  EXPECT_EQ(m.samples[2], std::vector<int8_t>(song.instruments[2].sample.begin(), song.instruments[2].sample.end()));
}

TEST(Mod2Bank, RefusesWhatCannotBeConverted) {
  // Each change is applied to a fresh clean song, so a refusal can come from that change alone.
  // Playing pattern 63 would need 64 stored patterns, one more than is accepted.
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
  // Samples come last in the file, so the ten bytes cut off belong to the second instrument. The
  // conversion still succeeds and its result must load.
  mod.resize(mod.size() - 10);
  std::vector<uint8_t> entry;
  mod2bank::Report report;
  ASSERT_TRUE(Convert(mod, entry, report));
  EXPECT_EQ(report.padded_samples, 1);
  test::DecodedModule m;
  EXPECT_EQ(test::DecodeModule(entry, false, m), formats::ModuleStatus::Ok);
}

TEST(Mod2Bank, CommandLine) {
  test::ScratchDir dir;
  dir.Write("in.mod", test::ModuleFile(Clean()));
  TestModule eight = Clean();
  auto bad = test::ModuleFile(eight);
  // In a file with 31 records the signature follows the title, the records, the length and restart
  // bytes and the order table: 20 + 31 * 30 + 2 + 128 = 1080.
  std::memcpy(bad.data() + 1080, "8CHN", 4);
  dir.Write("bad.mod", bad);
  // Runs the real program through the shell with both output streams sent to a file, and returns
  // its exit code: 0 for a conversion, 1 for a refused module, 2 for wrong arguments.
  auto run = [&](const std::string& args) {
    std::string command = std::string(VORNE_MOD2BANK_PATH) + " " + args + " > " + (dir / "out.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    return WEXITSTATUS(status);
  };
  EXPECT_EQ(run((dir / "in.mod").string() + " " + (dir / "ins.4md").string()), 0);
  EXPECT_EQ(dir.Read("ins.4md"), test::ModuleEntry(Clean()));
  EXPECT_EQ(run((dir / "bad.mod").string() + " " + (dir / "x.4md").string()), 1);
  // A refused module must not leave an output file behind.
  EXPECT_FALSE(dir.Exists("x.4md"));
  EXPECT_EQ(run("only-one-argument"), 2);
}

}  // namespace

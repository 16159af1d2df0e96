// The length of one pass through a song, in ticks, as our sequencer plays it
// and as libxmp measures it. Both run at 50 ticks a second (libxmp's
// standard tempo, 125, gives 20 ms a tick), for modules that use only the
// effects our sequencer acts on.
#include <gtest/gtest.h>
#include <xmp.h>

#include "music/mixer.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "music/sound.h"
#include "settings/settings.h"
#include "support/module_fixture.h"
#include "support/support.h"
#include "support/demo_data.h"
#include "support/bank_bytes.h"
#include "dcl/explode.h"
#include <fstream>
#include <iterator>
#include "convert.h"
#include "demo_tune.h"

namespace {

using test::ModuleCell;
using test::TestModule;

// Ticks until the sequencer is about to play order position 0, row 0 again.
long OurPassTicks(const std::vector<uint8_t>& entry) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path());
  music::ResetState();
  settings::ResetState();
  settings::ConfigRecord.SoundDevice = 2;
  music::BuildStepTable(16393);
  uint16_t module = music::LoadModuleBytes(entry, true);
  EXPECT_NE(module, 0);
  music::ResetChannels();
  music::StartMusic(module);
  const uint16_t start = uint16_t(music::Record(module).OrderTable[0] * 1024);
  for (long ticks = 0; ticks < 10'000'000; ++ticks) {
    if (ticks > 0 && music::TickCounter == 1 && music::OrderPosition == 0 && music::RowOffset == start) return ticks;
    music::SequencerTick();
  }
  return -1;
}

long XmpPassTicks(const std::vector<uint8_t>& file) {
  xmp_context ctx = xmp_create_context();
  long ticks = -1;
  if (xmp_load_module_from_memory(ctx, file.data(), long(file.size())) == 0) {
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    if (info.num_sequences > 0) ticks = info.seq_data[0].duration / 20;
    xmp_release_module(ctx);
  }
  xmp_free_context(ctx);
  return ticks;
}

test::ModuleInstrument Tone() {
  test::ModuleInstrument in;
  for (int i = 0; i < 64; ++i) in.sample.push_back(int8_t(i < 32 ? 64 : -64));
  in.repeat_length = 64;
  return in;
}

TEST(SongLength, EqualsLibxmp) {
  std::vector<std::pair<const char*, TestModule>> songs;
  songs.emplace_back("tiny", test::TinyModule());
  {
    // Speed changes within a pattern, and a break halfway through the next.
    TestModule s;
    s.instruments = {Tone()};
    s.song_length = 3;
    s.orders = {0, 1, 0};
    s.Cell(0, 0, 0) = ModuleCell{428, 1, 0xF, 3};
    s.Cell(0, 20, 1) = ModuleCell{0, 0, 0xF, 1};
    s.Cell(0, 40, 2) = ModuleCell{360, 1, 0xF, 31};
    s.Cell(0, 41, 3) = ModuleCell{0, 0, 0xF, 5};
    s.Cell(1, 31, 0) = ModuleCell{0, 0, 0xD, 0};
    s.Cell(1, 0, 1) = ModuleCell{285, 1, 0xA, 0x04};
    songs.emplace_back("speeds and a break", s);
  }
  {
    // A forward jump that skips a position, slides and portamento on the way.
    TestModule s;
    s.instruments = {Tone()};
    s.song_length = 4;
    s.orders = {0, 1, 0, 2};
    s.Cell(0, 0, 0) = ModuleCell{428, 1, 0x1, 2};
    s.Cell(0, 1, 0) = ModuleCell{320, 0, 0x3, 8};
    s.Cell(0, 2, 0) = ModuleCell{0, 0, 0x5, 0x20};
    s.Cell(1, 10, 2) = ModuleCell{0, 0, 0xB, 3};  // from position 1 straight to position 3
    s.Cell(2, 0, 0) = ModuleCell{808, 1, 0xC, 50};
    s.Cell(2, 5, 0) = ModuleCell{0, 0, 0xF, 2};
    songs.emplace_back("jump and slides", s);
  }
  {
    // The longest speed the tempo leaves alone, a whole pattern long.
    TestModule s;
    s.instruments = {Tone()};
    s.Cell(0, 0, 0) = ModuleCell{428, 1, 0xF, 0x1F};
    songs.emplace_back("speed 31", s);
  }
  for (const auto& [name, song] : songs) {
    long ours = OurPassTicks(test::ModuleEntry(song));
    long theirs = XmpPassTicks(test::ModuleFile(song));
    EXPECT_GT(ours, 0) << name;
    EXPECT_EQ(ours, theirs) << name;
    std::printf("%-20s %ld ticks (%.2f s)\n", name, ours, ours / 50.0);
  }
}

// The demo tune, converted as the data set builder converts it: nothing of
// it is dropped, and it plays as long as libxmp says.
TEST(SongLength, DemoTuneEqualsLibxmp) {
  auto mod = mod2bank::DemoTune();
  std::vector<uint8_t> entry;
  mod2bank::Report report;
  std::string error;
  ASSERT_TRUE(mod2bank::Convert(mod, entry, report, error)) << error;
  EXPECT_TRUE(report.dropped_effects.empty());
  EXPECT_EQ(report.dropped_arpeggios + report.dropped_tempo_changes + report.dropped_break_parameters +
                report.snapped_periods + report.dropped_loops + report.clamped_loops,
            0);
  long ours = OurPassTicks(entry);
  EXPECT_EQ(ours, XmpPassTicks(mod));
  std::printf("demo tune            %ld ticks (%.2f s)\n", ours, ours / 50.0);
}

// The demo data set's tune: its source in demo/ is what vorne-demo-tune
// composes, and the entry built from it plays over a minute before the song
// starts again, as long as libxmp plays the source.
TEST(SongLength, DemoDataTunePlaysOverAMinuteBeforeItLoops) {
  std::ifstream source(std::string(VORNE_SOURCE_DIR) + "/demo/tune/menu.mod", std::ios::binary);
  const std::vector<uint8_t> mod{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
  EXPECT_EQ(mod, mod2bank::DemoTune()) << "demo/tune/menu.mod is not what vorne-demo-tune writes";

  std::ifstream bank_file(test::DemoDataSet() / "VORNE.-0", std::ios::binary);
  const std::vector<uint8_t> bank{std::istreambuf_iterator<char>(bank_file), std::istreambuf_iterator<char>()};
  const auto parsed = test::ParseBank(bank);
  const formats::BankEntry* found = test::FindEntry(parsed, "INS.4MD");
  ASSERT_NE(found, nullptr);
  std::vector<uint8_t> entry;
  ASSERT_EQ(dcl::Explode(found->packed, entry, nullptr), dcl::ExplodeResult::Ok);
  const long ours = OurPassTicks(entry);
  EXPECT_GE(ours, 60 * 50);
  EXPECT_EQ(ours, XmpPassTicks(mod));
  std::printf("demo data tune       %ld ticks (%.2f s)\n", ours, ours / 50.0);
}

}  // namespace

// Music render speed: the sequencer and the mixer producing 16393 Hz 8-bit
// mono, against libxmp rendering the same module at the same rate and
// format with interpolation off. The counter audio_s_per_cpu_s is seconds
// of sound made per second of CPU. Each renderer plays three modules: the
// demo data set's menu tune, and a busy one that keeps all four channels
// sounding and changing on every row, and an ordinary one (drums, bass
// and lead). PrintMusicTable() puts them side by side.
#include <benchmark/benchmark.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_table.h"
#include "instructions.h"

#include "machine/machine.h"
#include "music/mixer.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "music/sound.h"
#include "settings/settings.h"
#include "support/module_fixture.h"
#include "convert.h"
#include "demo_tune.h"

namespace {

constexpr int kRateHz = 16393;
constexpr int kBlock = 328;
constexpr int kSeconds = 10;

// A module as a .mod file for libxmp and in the bank's entry form for the
// menu's loader.
struct BenchModule {
  std::vector<uint8_t> file;
  std::vector<uint8_t> entry;
};

// The menu tune of the demo data set, converted as the demo data builder
// converts it.
BenchModule DemoTune() {
  BenchModule m;
  m.file = mod2bank::DemoTune();
  mod2bank::Report report;
  std::string error;
  mod2bank::Convert(m.file, m.entry, report, error);
  return m;
}

// Four channels struck on every row: looping tones of a few hundred bytes,
// notes across the whole range, slides, portamento and volume slides.
BenchModule BusyModule() {
  test::TestModule song;
  song.title = "busy";
  for (int i = 0; i < 4; ++i) {
    test::ModuleInstrument in;
    const int length = 400 + 300 * i;
    for (int k = 0; k < length; ++k) in.sample.push_back(int8_t(((k * (i + 3)) % 64) * 4 - 128));
    in.volume = uint8_t(40 + 6 * i);
    in.repeat_start = uint32_t(length / 4) & ~1u;
    in.repeat_length = uint32_t(length - length / 4) & ~1u;
    song.instruments.push_back(in);
  }
  song.song_length = 4;
  song.orders = {0, 1, 2, 3};
  const uint8_t effects[] = {0x0, 0x1, 0x2, 0x3, 0xA, 0x5, 0xC, 0x0};
  for (int p = 0; p < 4; ++p)
    for (int row = 0; row < 64; ++row)
      for (int c = 0; c < 4; ++c) {
        uint16_t period = music::PeriodTable[size_t((row * 7 + c * 5 + p * 3) % 36)];
        uint8_t effect = effects[(row + c) % 8];
        uint8_t parameter = effect == 0xA ? 0x12 : effect == 0xC ? 48 : effect == 0x5 ? 0x01 : 3;
        if (effect == 0) parameter = 0;
        song.Cell(p, row, c) = test::ModuleCell{period, uint8_t(c + 1), effect, parameter};
      }
  return BenchModule{test::ModuleFile(song), test::ModuleEntry(song)};
}

// A module of the ordinary kind, as a tracker makes it and converted as the
// demo data builder converts it: a kick and a snare struck once (a few
// thousand bytes each), a bass on a short loop, a lead with a long one;
// drums on the beats, bass notes every other row, a lead line every four
// rows with a volume slide after it, and rests between.
BenchModule RealModule() {
  test::TestModule song;
  song.title = "ordinary";
  uint32_t seed = 12345;
  auto noise = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 0xFF) - 128;
  };
  test::ModuleInstrument kick, snare, bass, lead;
  for (int k = 0; k < 3200; ++k) {
    const double decay = 1.0 - k / 3200.0;
    kick.sample.push_back(int8_t(120 * decay * ((k / (8 + k / 200)) % 2 ? 1 : -1)));
  }
  for (int k = 0; k < 2600; ++k) snare.sample.push_back(int8_t(noise() * (2600 - k) / 2600));
  for (int k = 0; k < 64; ++k) bass.sample.push_back(int8_t(k < 32 ? k * 7 - 110 : 110 - (k - 32) * 7));
  bass.repeat_start = 0;
  bass.repeat_length = 64;
  for (int k = 0; k < 2400; ++k) lead.sample.push_back(int8_t(((k % 48) < 24 ? 90 : -90) + noise() / 16));
  lead.repeat_start = 1200;
  lead.repeat_length = 1200;
  kick.volume = 64;
  snare.volume = 56;
  bass.volume = 48;
  lead.volume = 40;
  song.instruments = {kick, snare, bass, lead};
  song.song_length = 4;
  song.orders = {0, 1, 0, 2};
  // Indexes into the period table (0 the highest note): a low bass and a
  // lead around the middle.
  const size_t bass_line[] = {35, 35, 28, 30, 32, 32, 25, 28};
  const size_t lead_line[] = {18, 15, 13, 11, 13, 15, 18, 20};
  for (int p = 0; p < 3; ++p) {
    for (int row = 0; row < 64; ++row) {
      if (row % 8 == 0) song.Cell(p, row, 0) = test::ModuleCell{music::PeriodTable[23], 1, 0, 0};
      if (row % 8 == 4) song.Cell(p, row, 3) = test::ModuleCell{music::PeriodTable[20], 2, 0, 0};
      if (row % 2 == 0) song.Cell(p, row, 1) = test::ModuleCell{music::PeriodTable[bass_line[(row / 2 + size_t(p)) % 8]], 3, 0, 0};
      if (row % 4 == 0)
        song.Cell(p, row, 2) = test::ModuleCell{music::PeriodTable[lead_line[(row / 4 + size_t(p)) % 8] - size_t(p)], 4, 0, 0};
      else if (row % 4 == 2)
        song.Cell(p, row, 2) = test::ModuleCell{0, 0, 0xA, 0x02};
    }
  }
  BenchModule m;
  m.file = test::ModuleFile(song);
  mod2bank::Report report;
  std::string error;
  mod2bank::Convert(m.file, m.entry, report, error);
  return m;
}

// The sequencer and mixer made ready to play `make`'s module at kRateHz;
// false if the module does not load.
bool StartOurs(BenchModule (*make)()) {
  music::ResetState();
  settings::ConfigRecord.SoundDevice = 2;
  uint16_t module = music::LoadModuleBytes(make().entry, true);
  if (module == 0) return false;
  music::MasterVolume = 255;
  music::BuildStepTable(kRateHz);
  music::ResetChannels();
  music::StartMusic(module);
  return true;
}

constexpr int kBlocks = kSeconds * 50;

__attribute__((noinline)) void RenderOurs(uint8_t* block) {
  for (int b = 0; b < kBlocks; ++b) {
    music::SequencerTick();
    music::MixChannels(block, kBlock);
    benchmark::DoNotOptimize(block);
  }
}

void MusicRenderOurs(benchmark::State& state, BenchModule (*make)()) {
  machine::Machine m(machine::Options{});
  if (!StartOurs(make)) {
    state.SkipWithError("the module does not load");
    return;
  }
  uint8_t block[kBlock];
  for (auto _ : state) RenderOurs(block);
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(double(kBlocks) * kBlock / kRateHz, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(MusicRenderOurs, demo_tune, DemoTune)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicRenderOurs, busy, BusyModule)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicRenderOurs, ordinary, RealModule)->Unit(benchmark::kMillisecond);

// libxmp made ready to play `make`'s module at kRateHz, 8-bit unsigned
// mono, no interpolation; nullptr if it cannot load it.
xmp_context StartLibxmp(BenchModule (*make)()) {
  auto file = make().file;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module_from_memory(ctx, file.data(), long(file.size())) != 0) {
    xmp_free_context(ctx);
    return nullptr;
  }
  xmp_start_player(ctx, kRateHz, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED | XMP_FORMAT_MONO);
  xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
  return ctx;
}

void StopLibxmp(xmp_context ctx) {
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

__attribute__((noinline)) void RenderLibxmp(xmp_context ctx, uint8_t* block) {
  for (int b = 0; b < kBlocks; ++b) {
    xmp_play_buffer(ctx, block, kBlock, 0);
    benchmark::DoNotOptimize(block);
  }
}

void MusicRenderLibxmp(benchmark::State& state, BenchModule (*make)()) {
  xmp_context ctx = StartLibxmp(make);
  if (ctx == nullptr) {
    state.SkipWithError("libxmp cannot load the module");
    return;
  }
  uint8_t block[kBlock];
  for (auto _ : state) RenderLibxmp(ctx, block);
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(double(kBlocks) * kBlock / kRateHz, benchmark::Counter::kIsIterationInvariantRate);
  StopLibxmp(ctx);
}
BENCHMARK_CAPTURE(MusicRenderLibxmp, demo_tune, DemoTune)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicRenderLibxmp, busy, BusyModule)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicRenderLibxmp, ordinary, RealModule)->Unit(benchmark::kMillisecond);

}  // namespace

std::vector<bench::CountedCase> bench::MusicCountedCases() {
  struct Shared {
    std::unique_ptr<machine::Machine> machine;
    xmp_context ctx = nullptr;
    uint8_t block[kBlock];
  };
  auto shared = std::make_shared<Shared>();
  std::vector<CountedCase> cases;
  const std::pair<const char*, BenchModule (*)()> modules[] = {
      {"demo_tune", DemoTune}, {"busy", BusyModule}, {"ordinary", RealModule}};
  const uint64_t samples = uint64_t(kBlocks) * kBlock;
  for (const auto& [name, make] : modules) {
    cases.push_back({"music", std::string(name) + "/ours", samples,
                     [shared, make] {
                       shared->machine.reset();
                       shared->machine = std::make_unique<machine::Machine>(machine::Options{});
                       if (!StartOurs(make)) std::fprintf(stderr, "the module does not load\n");
                     },
                     [shared] { RenderOurs(shared->block); }});
    cases.push_back({"music", std::string(name) + "/libxmp", samples,
                     [shared, make] {
                       if (shared->ctx) StopLibxmp(shared->ctx);
                       shared->ctx = StartLibxmp(make);
                     },
                     [shared] {
                       if (shared->ctx) RenderLibxmp(shared->ctx, shared->block);
                     }});
  }
  return cases;
}

void PrintMusicTable(const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
  // With repetitions the medians are used, otherwise the single runs.
  const bool medians = std::any_of(runs.begin(), runs.end(), [](const auto& r) { return r.aggregate_name == "median"; });
  std::vector<std::string> modules;  // in the order they ran
  std::map<std::string, double> ours, libxmp;
  for (const auto& run : runs) {
    if (run.error_occurred || (medians ? run.aggregate_name != "median"
                                       : run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration))
      continue;
    const std::string& name = run.run_name.function_name;  // renderer/module
    const size_t slash = name.find('/');
    if (slash == std::string::npos) continue;
    const std::string renderer = name.substr(0, slash), module = name.substr(slash + 1);
    auto* table = renderer == "MusicRenderOurs" ? &ours : renderer == "MusicRenderLibxmp" ? &libxmp : nullptr;
    auto counter = run.counters.find("audio_s_per_cpu_s");
    if (table == nullptr || counter == run.counters.end()) continue;
    if (std::find(modules.begin(), modules.end(), module) == modules.end()) modules.push_back(module);
    (*table)[module] = counter->second.value;
  }
  if (modules.empty()) return;

  std::printf("\nmusic render, sequencer and mixer against libxmp %s at %d Hz, 8-bit mono, interpolation off%s\n",
              xmp_version, kRateHz, medians ? ", medians of the repetitions" : "");
  std::printf("seconds of audio per CPU second; x = ours / libxmp\n\n");
  std::printf("%-12s | %10s %10s %7s\n", "module", "ours", "libxmp", "x");
  std::printf("%.*s\n", 45, "---------------------------------------------");
  bool all_met = true;
  for (const auto& module : modules) {
    const double a = ours.count(module) ? ours[module] : 0, b = libxmp.count(module) ? libxmp[module] : 0;
    const double x = b > 0 ? a / b : 0;
    all_met = all_met && x >= 3.0;
    std::printf("%-12s | %10.0f %10.0f %6.2fx\n", module.c_str(), a, b, x);
  }
  std::printf("\ntarget (ours >= 3x libxmp on every module): %s\n", all_met ? "met" : "NOT met");
}

// Music render speed: the sequencer and the mixer producing 16393 Hz 8-bit
// mono, against libxmp rendering the same module at the same rate and
// format with interpolation off. The counter audio_s_per_cpu_s is seconds
// of sound made per second of CPU. Each renderer plays two modules: the
// demo data set's menu tune, and a busy one that keeps all four channels
// sounding and changing on every row.
#include <benchmark/benchmark.h>
#include <xmp.h>

#include <memory>
#include <string>
#include <vector>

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

void MusicRenderOurs(benchmark::State& state, BenchModule (*make)()) {
  machine::Machine m(machine::Options{});
  music::ResetState();
  settings::ConfigRecord.SoundDevice = 2;
  music::DecodedModule decoded;
  if (music::DecodeModule(make().entry, true, decoded) != music::ModuleStatus::Ok) {
    state.SkipWithError("the module does not load");
    return;
  }
  uint16_t module = music::StoreModule(decoded);
  music::MasterVolume = 255;
  music::BuildStepTable(kRateHz);
  music::ResetChannels();
  music::StartMusic(module);
  uint8_t block[kBlock];
  const int blocks = kSeconds * 50;
  for (auto _ : state) {
    for (int b = 0; b < blocks; ++b) {
      music::SequencerTick();
      music::MixChannels(block, kBlock);
      benchmark::DoNotOptimize(block);
    }
  }
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(double(blocks) * kBlock / kRateHz, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(MusicRenderOurs, demo_tune, DemoTune)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicRenderOurs, busy, BusyModule)->Unit(benchmark::kMillisecond);

void MusicRenderLibxmp(benchmark::State& state, BenchModule (*make)()) {
  auto file = make().file;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module_from_memory(ctx, file.data(), long(file.size())) != 0) {
    state.SkipWithError("libxmp cannot load the module");
    xmp_free_context(ctx);
    return;
  }
  xmp_start_player(ctx, kRateHz, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED | XMP_FORMAT_MONO);
  xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
  std::vector<uint8_t> buffer(kBlock);
  const int blocks = kSeconds * 50;
  for (auto _ : state) {
    for (int b = 0; b < blocks; ++b) {
      xmp_play_buffer(ctx, buffer.data(), int(buffer.size()), 0);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(double(blocks) * kBlock / kRateHz, benchmark::Counter::kIsIterationInvariantRate);
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}
BENCHMARK_CAPTURE(MusicRenderLibxmp, demo_tune, DemoTune)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicRenderLibxmp, busy, BusyModule)->Unit(benchmark::kMillisecond);

}  // namespace

// Music render speed: the sequencer and the mixer producing 16393 Hz 8-bit
// mono, against libxmp rendering the same module at the same rate and
// format with interpolation off. The counter audio_s_per_cpu_s is seconds
// of sound made per second of CPU.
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
#include "convert.h"
#include "demo_tune.h"

namespace {

constexpr int kRateHz = 16393;
constexpr int kBlock = 328;
constexpr int kSeconds = 10;

// The menu tune of the demo data set, as a .mod for libxmp and converted
// to the bank's entry form for the menu's loader.
std::vector<uint8_t> Tune() { return mod2bank::DemoTune(); }

std::vector<uint8_t> TuneEntry() {
  std::vector<uint8_t> entry;
  mod2bank::Report report;
  std::string error;
  mod2bank::Convert(Tune(), entry, report, error);
  return entry;
}

void MusicRenderOurs(benchmark::State& state) {
  machine::Machine m(machine::Options{});
  music::ResetState();
  settings::ConfigRecord.SoundDevice = 2;
  music::DecodedModule decoded;
  if (music::DecodeModule(TuneEntry(), true, decoded) != music::ModuleStatus::Ok) {
    state.SkipWithError("the tune does not load");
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
BENCHMARK(MusicRenderOurs)->Unit(benchmark::kMillisecond);

void MusicRenderLibxmp(benchmark::State& state) {
  auto file = Tune();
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
BENCHMARK(MusicRenderLibxmp)->Unit(benchmark::kMillisecond);

}  // namespace

// The module loader over arbitrary entry bytes, and, for every entry it
// accepts, a few seconds of sequencer and mixer on the loaded module: no
// read outside a block, no endless pass, whatever the effects do.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "formats/module.h"
#include "hardware/memory.h"
#include "machine_target.h"
#include "music/mixer.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "music/sound.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const machine::Options options;
  fuzz::MachineFor(options);
  const bool halve = size > 0 && (data[size - 1] & 1);
  const std::span<const uint8_t> entry(data, size);

  hw::FarPointer mark = hw::HeapMark();
  const uint32_t free_before = hw::HeapTotalFree();
  music::ResetState();
  settings::ConfigRecord.SoundDevice = 2;
  uint16_t module = music::LoadModuleBytes(entry, halve);
  // The loader and the converter's check agree; a refused entry keeps no
  // memory.
  if ((module != 0) != (formats::CheckModule(entry) == formats::ModuleStatus::Ok)) std::abort();
  if (module == 0) {
    if (hw::HeapTotalFree() != free_before) std::abort();
    return 0;
  }
  music::MasterVolume = 255;
  music::BuildStepTable(size & 2 ? 8196 : 16393);
  music::ResetChannels();
  music::StartMusic(module);
  uint8_t block[328];
  for (int tick = 0; tick < 500; ++tick) {
    music::SequencerTick();
    music::MixChannels(block, sizeof block);
  }
  hw::HeapRelease(mark);
  return 0;
}

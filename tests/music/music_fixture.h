// A fresh machine with a module stored in its heap, for driving the
// sequencer and the mixer in-process.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "music/mixer.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "music/sound.h"
#include "settings/settings.h"
#include "support/module_fixture.h"
#include "support/support.h"

namespace test {

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = FreshMachine(dir_.path());
    music::ResetState();
    settings::ResetState();
    settings::ConfigRecord.SoundDevice = 2;
    music::BuildStepTable(16393);
  }

  // Stores the module and starts it; the channels are reset as StartOutput
  // leaves them.
  uint16_t Start(const TestModule& song) {
    uint16_t module = music::LoadModuleBytes(ModuleEntry(song), false);
    EXPECT_NE(module, 0);
    music::ResetChannels();
    music::StartMusic(module);
    return module;
  }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) music::SequencerTick();
  }

  ScratchDir dir_;
  std::unique_ptr<machine::Machine> machine_;
};

inline ModuleInstrument Tone(size_t bytes, uint8_t volume = 64) {
  ModuleInstrument in;
  for (size_t i = 0; i < bytes; ++i) in.sample.push_back(int8_t((i % 16) * 16 - 128));
  in.volume = volume;
  return in;
}

}  // namespace test

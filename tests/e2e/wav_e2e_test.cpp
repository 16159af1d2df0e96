// Headless runs with a module in the bank: the WAV the host writes is, byte
// for byte, what the sequencer and the mixer make when driven alone.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <memory>

#include "e2e/scenario.h"
#include "music/mixer.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "music/sound.h"
#include "settings/settings.h"
#include "support/dataset.h"
#include "support/module_fixture.h"
#include "support/support.h"

namespace {

using test::ReadWav;
using test::Wav;

// The sequencer and the mixer alone, as StartOutput and the interrupt drive
// them: two silent blocks with the sequencer paused, then a tick and a
// block for each interrupt.
std::vector<uint8_t> RenderAlone(const std::vector<uint8_t>& entry, uint8_t device, bool music_off, size_t bytes) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path());
  music::ResetState();
  settings::ResetState();
  settings::ConfigRecord.SoundDevice = device;
  settings::ConfigRecord.MusicOff = music_off;
  const uint16_t rate = device == 2 ? 16393 : 8196;
  const uint16_t block = device == 2 ? 328 : 164;
  uint16_t module = music::LoadModuleBytes(entry, true);
  EXPECT_NE(module, 0);
  music::MasterVolume = 255;
  music::BuildStepTable(rate);
  music::ResetChannels();
  music::PauseSequencer();
  std::vector<uint8_t> out;
  auto mix = [&] {
    if (!music::SequencerPaused) music::SequencerTick();
    size_t at = out.size();
    out.resize(at + block);
    music::MixChannels(out.data() + at, block);
  };
  mix();
  mix();
  music::StartMusic(module);
  while (out.size() < bytes) mix();
  return out;
}

class WavRun : public ::testing::Test {
 protected:
  // A run on the minimal data set with entry_ as its tune; the scenario
  // stays until the next run, so Sound() reads its WAV.
  test::ScenarioRun Run(uint8_t device, bool music_off, const std::string& extra_script = "", double seconds = 3) {
    auto data = test::MinimalDataSet();
    data.SetEntry("VORNE.-0", "INS.4MD", entry_);
    auto config = test::MinimalConfig();
    config.SoundDevice = device;
    config.MusicOff = music_off;
    data.SetConfig(config);
    scenario_ = std::make_unique<test::Scenario>(data);
    if (!extra_script.empty()) scenario_->Line(extra_script.substr(0, extra_script.size() - 1));
    test::RunOptions options = test::WithoutTrace();
    options.wav = true;
    options.max_seconds = seconds;
    last_ = scenario_->Run(options);
    return last_;
  }
  Wav Sound() const { return last_.Sound(); }
  std::unique_ptr<test::Scenario> scenario_;
  test::ScenarioRun last_;
  std::vector<uint8_t> entry_ = test::TinyModuleEntry();
};

TEST_F(WavRun, OutputEqualsTheMixerDrivenAloneAtBothRates) {
  for (uint8_t device : {2, 3}) {
    SCOPED_TRACE(int(device));
    auto r = Run(device, false);
    ASSERT_EQ(r.exit_code, 124) << r.err;
    Wav wav = Sound();
    EXPECT_EQ(wav.rate_hz, device == 2 ? 16393u : 8196u);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 8);
    const size_t block = device == 2 ? 328 : 164;
    // Over a second of sound after the start-up's fade, every block of it.
    ASSERT_GT(wav.samples.size(), 50 * block);
    auto alone = RenderAlone(entry_, device, false, wav.samples.size());
    alone.resize(wav.samples.size());
    for (size_t at = 0; at < wav.samples.size(); at += block) {
      size_t n = std::min(block, wav.samples.size() - at);
      ASSERT_TRUE(std::equal(wav.samples.begin() + long(at), wav.samples.begin() + long(at + n), alone.begin() + long(at)))
          << "block " << at / block;
    }
    // And it is music, not silence.
    EXPECT_NE(std::count(wav.samples.begin(), wav.samples.end(), 0x80), long(wav.samples.size()));
  }
}

TEST_F(WavRun, MusicOffPlaysSilenceForAsLong) {
  auto on = Run(2, false);
  ASSERT_EQ(on.exit_code, 124) << on.err;
  size_t played = Sound().samples.size();
  auto off = Run(2, true);
  ASSERT_EQ(off.exit_code, 124) << off.err;
  Wav wav = Sound();
  EXPECT_EQ(wav.samples.size(), played);
  EXPECT_EQ(std::count(wav.samples.begin(), wav.samples.end(), 0x80), long(wav.samples.size()));
}

TEST_F(WavRun, EmergencyExitStopsTheCardOnTheWayOut) {
  // The music starts after the menu picture's fade-in, under 2 s in.
  auto r = Run(2, false, "wait 2.5\npress LAlt\ntap Q\n", 10);
  EXPECT_EQ(r.exit_code, 255) << r.err;
  EXPECT_TRUE(test::EndCheckLines(r.err).empty()) << r.err;
  Wav wav = Sound();
  // The output stopped at the exit: well under a second of it.
  EXPECT_GT(wav.samples.size(), 16393u / 4);
  EXPECT_LT(wav.samples.size(), 16393u);
}

TEST_F(WavRun, DamagedModuleLeavesTheMenuSilentAndRunning) {
  entry_[950] = 0;  // a song length of 0
  auto r = Run(2, false);
  EXPECT_EQ(r.exit_code, 124) << r.err;
  Wav wav = Sound();
  EXPECT_GT(wav.samples.size(), 16393u);  // the card still plays, silence
  EXPECT_EQ(std::count(wav.samples.begin(), wav.samples.end(), 0x80), long(wav.samples.size()));
}

TEST_F(WavRun, AShortModuleIsPlayedWithSilenceForWhatItLacks) {
  entry_.resize(entry_.size() - 1);
  auto r = Run(2, false);
  ASSERT_EQ(r.exit_code, 124) << r.err;
  Wav wav = Sound();
  auto alone = RenderAlone(entry_, 2, false, wav.samples.size());
  alone.resize(wav.samples.size());
  EXPECT_TRUE(wav.samples == alone);
  EXPECT_NE(std::count(wav.samples.begin(), wav.samples.end(), 0x80), long(wav.samples.size()));
}

TEST_F(WavRun, NoCardIsNoHang) {
  auto data = test::MinimalDataSet();
  data.SetEntry("VORNE.-0", "INS.4MD", entry_);
  test::Scenario s{data};
  test::RunOptions options = test::WithoutTrace();
  options.host = {"--no-sb"};
  options.wav = true;
  options.max_seconds = 2;
  auto r = s.Run(options);
  EXPECT_EQ(r.exit_code, 124) << r.err;
  EXPECT_TRUE(ReadWav(r.output / "run.wav").samples.empty());
}

}  // namespace

namespace {

// A run on an empty directory with one more host output.
test::ScenarioRun RunWithOutput(const test::Scenario& s, const std::string& option, const std::filesystem::path& path,
                                double max_seconds = 600) {
  test::RunOptions options = test::WithoutTrace();
  options.host = {option, path.string()};
  options.max_seconds = max_seconds;
  options.timeout_s = 60;
  return s.Run(options);
}

TEST(WavFile, UnwritableFileIsAHostError) {
  test::Scenario s{test::DataSet{}};
  auto r = RunWithOutput(s, "--wav", s.dir() / "no/such/dir/out.wav");
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_NE(r.err.find("cannot write the WAV file"), std::string::npos) << r.err;
}

// The host's outputs are written whole beside their name and renamed over
// it: a symbolic link of that name is replaced, and the file it pointed at
// keeps its bytes; a hard-linked file is refused and left as it was.
TEST(HostOutputs, AreWrittenWholeAndNeverThroughALink) {
  for (const std::string option : {"--wav", "--screenshot", "--trace"}) {
    SCOPED_TRACE(option);
    test::Scenario s{test::DataSet{}};
    const test::ScratchDir& dir = s.dir();
    const std::string name = option == "--wav" ? "out.wav" : option == "--trace" ? "run.trace" : "out.png";
    dir.Write("victim", "precious");
    std::filesystem::create_symlink(dir / "victim", dir / name);
    auto r = RunWithOutput(s, option, dir / name, 1);
    EXPECT_EQ(r.exit_code, 255) << r.err;  // no data set: the program stops, the output is still written
    EXPECT_FALSE(std::filesystem::is_symlink(dir / name));
    EXPECT_GT(std::filesystem::file_size(dir / name), 8u);
    EXPECT_EQ(dir.Read("victim"), std::vector<uint8_t>({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));

    std::filesystem::remove(dir / name);
    std::filesystem::create_hard_link(dir / "victim", dir / name);
    r = RunWithOutput(s, option, dir / name, 1);
    EXPECT_EQ(r.exit_code, 64) << r.err;
    EXPECT_NE(r.err.find("hard links"), std::string::npos) << r.err;
    EXPECT_EQ(dir.Read("victim"), std::vector<uint8_t>({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
  }
}

// A link to a device, as /dev/stdout is, is no file to replace: the output
// goes to the device, and the link stays.
TEST(HostOutputs, GoToADeviceThroughItsLink) {
  const std::pair<const char*, std::string> cases[] = {
      {"--wav", "RIFF"}, {"--screenshot", "\x89PNG"}, {"--trace", " dos open "}};
  for (const auto& [option, sign] : cases) {
    SCOPED_TRACE(option);
    test::Scenario s{test::DataSet{}};
    const test::ScratchDir& dir = s.dir();
    std::filesystem::create_symlink("/dev/stdout", dir / "out");
    auto r = RunWithOutput(s, option, dir / "out");
    EXPECT_EQ(r.exit_code, 255) << r.err;
    EXPECT_NE(r.out.find(sign), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "out"));
  }
}

}  // namespace

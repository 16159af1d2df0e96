// The tune through a whole visit: the card's rate as the settings choose
// it, the music on through the screens, and silence when the settings turn
// it off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "e2e/scenario.h"

namespace {

// Each case patches the data set's own settings file, plays one scripted visit and checks the
// recording twice: its length against the virtual run time, then its content second by second.
// Since the music-off case keeps device 2, it must still record at 16393 Hz, so silence means
// mid-level samples and not a missing recording.
TEST(SoundE2e, TheSettingsChooseTheRateAndWhetherTheTunePlays) {
  struct Case {
    const char* story;
    uint8_t device;
    bool music_off;
    uint32_t rate_hz;
  } cases[] = {
      {"a Sound Blaster 2.0 plays at 16393 Hz", 2, false, 16393},
      {"SoundDevice 3 plays at 8196 Hz", 3, false, 8196},
      {"MusicOff plays silence", 2, true, 16393},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    test::Scenario s;
    auto bytes = s.ReadFile("VORNE.CFG");
    formats::SettingsRecord config;
    // The record is copied over the raw bytes both ways, so the file must be exactly as long as
    // the struct.
    ASSERT_EQ(bytes.size(), sizeof config);
    std::memcpy(&config, bytes.data(), sizeof config);
    config.SoundDevice = c.device;
    config.MusicOff = c.music_off;
    std::memcpy(bytes.data(), &config, sizeof config);
    s.WriteFile("VORNE.CFG", bytes);
    // Help for 4 s, the score table for 4 s, then item 0.
    s.WaitForMenu();
    // Four steps down from item 0 reach help, and one up from there the scores on item 3. Three
    // more return to item 0, where Enter ends the program with code 0.
    for (int i = 0; i < 4; ++i) s.Tap("Down");
    s.Tap("Enter").Wait(4).Tap("Esc");
    s.Tap("Up").Tap("Enter").Wait(4).Tap("Esc");
    for (int i = 0; i < 3; ++i) s.Tap("Up");
    s.Tap("Enter");
    test::RunOptions options;
    options.wav = true;
    auto run = s.Run(options);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    auto wav = run.Sound();
    EXPECT_EQ(wav.rate_hz, c.rate_hz);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 8);
    // The card plays from the end of the start-up's fade-in to the exit.
    double end_s = double(run.EndNs()) / 1e9;
    ASSERT_GT(end_s, 12);
    // Up to 3 s may pass before the card starts. A run of 15 s at 16393 Hz must give more than
    // 196716 samples and fewer than 245895.
    EXPECT_GT(double(wav.samples.size()), (end_s - 3) * c.rate_hz);
    EXPECT_LT(double(wav.samples.size()), end_s * c.rate_hz);
    // Each second of it, counted back from the end: the tune, through the
    // menu and both screens, or silence throughout.
    for (int second = 1; second + 3 < int(end_s); ++second) {
      // Second 1 is the last c.rate_hz samples, second 2 the ones before them. The loop's bound
      // keeps `from` above zero given the length checked above: a run of 15.4 s stops at second
      // 11, and more than 12.4 s were recorded.
      size_t to = wav.samples.size() - size_t(second - 1) * c.rate_hz, from = to - c.rate_hz;
      // 0x80 is the midpoint of unsigned 8-bit samples, which is silence.
      long quiet = std::count(wav.samples.begin() + long(from), wav.samples.begin() + long(to), uint8_t(0x80));
      if (c.music_off) {
        EXPECT_EQ(quiet, long(c.rate_hz)) << "second " << second << " before the end";
      } else {
        // One sample off the midpoint is enough, so quiet passages pass but a full second of
        // silence fails.
        EXPECT_LT(quiet, long(c.rate_hz)) << "second " << second << " before the end";
      }
    }
  }
}

}  // namespace

namespace {

// The settings' SbPort and SbIrq in the data set's VORNE.CFG.
void SetCard(const test::Scenario& s, uint16_t port, uint8_t irq) {
  // A failed ASSERT returns from this helper only; the caller goes on with the settings file
  // unchanged.
  auto bytes = s.ReadFile("VORNE.CFG");
  formats::SettingsRecord config;
  ASSERT_EQ(bytes.size(), sizeof config);
  std::memcpy(&config, bytes.data(), sizeof config);
  config.SoundDevice = 2;
  config.SbPort = port;
  config.SbIrq = irq;
  std::memcpy(bytes.data(), &config, sizeof config);
  s.WriteFile("VORNE.CFG", bytes);
}

// A Sound Blaster's reset port is its base plus 6 and its write port its base plus 0Ch. So base
// 3Ah would reset at 40h, the timer, and base 14h would write to 20h, the interrupt controller.
TEST(SoundE2e, TheCardSitsWhereTheSettingsSayAndAPortOverTheDevicesIsSilence) {
  struct Case {
    const char* story;
    uint16_t port;
    uint8_t irq;
    std::vector<std::string> host;
    const char* card;  // the trace's card line
    bool tune;
  } cases[] = {
      {"the settings' card plays", 0x330, 5, {}, "sb 330 5 1", true},
      {"--sb-port and --sb-irq put it elsewhere: silence", 0x330, 5, {"--sb-port", "220", "--sb-irq", "7"},
       "sb 220 7 1", false},
      {"reset port on the timer: the menu answers in silence", 0x3A, 7, {}, "sb 220 7 1", false},
      {"write port on the interrupt controller: the keys arrive", 0x14, 7, {}, "sb 220 7 1", false},
      {"a line of the second controller: silence", 0x240, 10, {}, "sb 240 7 1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    test::Scenario s;
    SetCard(s, c.port, c.irq);
    s.WaitForMenu().Wait(2).Tap("Down").Tap("Down").Tap("Enter");
    test::RunOptions options;
    options.wav = true;
    options.host = c.host;
    options.host.push_back("--stats");
    options.max_seconds = 30;
    options.timeout_s = 30;  // a flood of timer interrupts runs slow
    auto run = s.Run(options);
    // Item 2 exits with code 2, which proves that the keys reached the menu; a run cut off by
    // max_seconds ends with 124.
    ASSERT_EQ(run.exit_code, 2) << run.err;
    ASSERT_FALSE(run.Trace().empty());
    EXPECT_EQ(run.Trace().front().kind, "card");
    EXPECT_EQ(run.Trace().front().fields, c.card);
    auto wav = run.Sound();
    // An empty recording also counts as nothing heard.
    const long heard = long(wav.samples.size()) - std::count(wav.samples.begin(), wav.samples.end(), uint8_t(0x80));
    if (c.tune)
      EXPECT_GT(heard, 16393) << "the tune is heard";
    else
      EXPECT_EQ(heard, 0);
  }
}

TEST(SoundE2e, StatsSayWhereTheCardIs) {
  struct Case {
    std::vector<std::string> host;
    const char* line;
  } cases[] = {
      {{}, "vorne-menu: sound card 330h, IRQ 5, DMA 1\n"},
      {{"--sb-irq", "3"}, "vorne-menu: sound card 330h, IRQ 3, DMA 1\n"},
      {{"--no-sb"}, "vorne-menu: sound card none\n"},
  };
  for (const auto& c : cases) {
    test::Scenario s;
    // The --sb-irq case overrides the IRQ alone, so its line must still show port 330h from these
    // settings.
    SetCard(s, 0x330, 5);
    s.WaitForMenu().Tap("Down").Tap("Down").Tap("Enter");
    test::RunOptions options = test::WithoutTrace();
    options.host = c.host;
    options.host.push_back("--stats");
    auto run = s.Run(options);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
  }
}

}  // namespace

// The pieces of the window host that need no window: the frame event the
// pacing books on the machine, and the sound device's feed.
#include <SDL.h>
#include <gtest/gtest.h>

#include "host/pacing.h"
#include "host/sdl_audio.h"
#include "machine/vga_timing.h"
#include "support/support.h"

namespace {

TEST(Pacing, TheFrameEventComesAtEveryRetraceAfterTheDevicesDueBeforeIt) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path());
  m->AdvanceTo(5'000'000);
  std::vector<std::string> order;
  std::vector<uint64_t> frames;
  host::PaceByRetrace(*m, [&](uint64_t frame) {
    EXPECT_EQ(m->now_ns(), machine::vga_timing::RetraceStartNs(frame));
    frames.push_back(frame);
    order.push_back("frame " + std::to_string(frame));
  });
  uint64_t second = machine::vga_timing::RetraceStartNs(1);
  m->scheduler.Schedule(second, "device", [&] { order.push_back("device at frame 1"); });
  m->scheduler.Schedule(second + 1, "device", [&] { order.push_back("device after frame 1"); });
  // A long stretch without contact points: every frame still comes, in order.
  m->AdvanceTo(machine::vga_timing::RetraceStartNs(5));
  EXPECT_EQ(frames, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5}));
  // The device event booked before frame 1's (which frame 0 books) runs
  // first; the one after it waits for the frame.
  EXPECT_EQ(order, (std::vector<std::string>{"frame 0", "device at frame 1", "frame 1", "device after frame 1",
                                             "frame 2", "frame 3", "frame 4", "frame 5"}));
}

TEST(AudioOut, TheDspsStreamReachesTheDeviceAtItsExactRate) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  {
    host::AudioOut audio;
    std::string error;
    ASSERT_TRUE(audio.Open(error)) << error;
    // Fed far faster than the device plays: no correction for its clock.
    audio.FollowDeviceClock(false);
    const double rate = audio.device_rate_hz();
    struct Step {
      uint32_t period_us;  // 256 - time constant
      size_t bytes;
    } steps[] = {
        {45, 22222 * 2},  // time constant D3h: 22222.2 Hz, two seconds
        {125, 8000},      // 83h: 8000 Hz, one second; the stream is remade
        {45, 22222},
    };
    double seconds = 0;
    for (const auto& step : steps) {
      // Fed in frame-sized pieces, as the frame events do.
      size_t piece = 1000000 / step.period_us / 70;
      for (size_t done = 0; done < step.bytes; done += piece)
        audio.Feed(std::vector<uint8_t>(std::min(piece, step.bytes - done), 0x80), step.period_us);
      seconds += double(step.bytes) * step.period_us / 1e6;
      // All but what the converter holds back for its filter (16 ms).
      double expected = seconds * rate;
      EXPECT_LE(double(audio.frames_queued()), expected + 1) << step.bytes << " bytes at " << step.period_us << " us";
      EXPECT_GE(double(audio.frames_queued()), expected - rate * 0.02)
          << step.bytes << " bytes at " << step.period_us << " us";
    }
    EXPECT_EQ(audio.underruns(), 0u);
    // A quiet DSP is no underrun, and the next sound starts with a new lead.
    audio.Feed({}, 45);
    audio.Feed(std::vector<uint8_t>(300, 0x80), 45);
    EXPECT_EQ(audio.underruns(), 0u);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

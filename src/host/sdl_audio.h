// The sound card's output stream to the audio device.
//
// The DSP plays at 1000000 / (256 - time constant) Hz, seldom a whole
// number; SDL's audio stream converts it to the device's rate by the exact
// ratio (source rate 1 MHz against the device rate times the sample period
// in microseconds). The converted samples go to the device's queue, which is
// kept about kLeadMs ahead of what the device plays: 40 ms, plus the
// device's own buffer of 512 frames (10.7 ms at 48 kHz), so a sound reaches
// the speaker about 50 ms after the DSP played it.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class AudioOut {
 public:
  static constexpr int kLeadMs = 40;

  AudioOut() = default;
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Opens the default device; false, with `error`, when there is none.
  bool Open(std::string& error);
  bool open() const { return device_ != 0; }
  int device_rate_hz() const { return spec_.freq; }

  // The bytes the DSP played since the last call (8-bit unsigned mono), at
  // `sample_period_us` microseconds a byte.
  void Feed(const std::vector<uint8_t>& bytes, uint32_t sample_period_us);

  // Times the device ran dry while the DSP was playing.
  uint64_t underruns() const { return underruns_; }

 private:
  bool MakeStream(uint32_t sample_period_us);
  void QueueSilence(int ms);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  SDL_AudioStream* stream_ = nullptr;
  uint32_t stream_period_us_ = 0;
  bool playing_ = false;
  uint64_t underruns_ = 0;
  std::vector<uint8_t> converted_;
};

}  // namespace host

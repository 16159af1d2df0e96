// The sound card's output stream to the audio device.
//
// The DSP plays at 1000000 / (256 - time constant) Hz, seldom a whole
// number, and holds each byte at its output until the next, as the card's
// DAC does. Here each byte is held for `hold` samples, so that the stream
// SDL converts runs at twice the device's rate or more; SDL's audio stream
// then converts it to the device's rate by the exact ratio (hold x 1 MHz
// against the device rate times the sample period in microseconds). Its
// filter then holds back about 16 ms, where a stream below the device's
// rate would hold back some 700 source bytes (90 ms at 8 kHz).
//
// The converted samples go to the device's queue, kept kLeadMs ahead of
// what it plays. The device's clock and the wall clock the machine follows
// never agree exactly, so the hold is stretched or shortened by up to 8 %
// as the queue, averaged over about a second, runs low or high (by 0.01 %
// for a sound card 100 ppm off). A sound reaches the speaker about 65 ms
// after the DSP played it: 40 ms queued, 16 ms in the converter and 10.7 ms
// in the device's buffer of 512 frames at 48 kHz; more on a machine too
// busy to keep the queue filled (kLeadStepMs below).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class AudioOut {
 public:
  static constexpr int kLeadMs = 40;
  // Each time the device runs dry the lead grows by 10 ms, up to 120 ms:
  // a busy machine trades latency for unbroken sound.
  static constexpr int kLeadStepMs = 10;
  static constexpr int kMaxLeadMs = 120;

  AudioOut() = default;
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Opens the default device; false, with `error`, when there is none.
  bool Open(std::string& error);
  bool open() const { return device_ != 0; }
  int device_rate_hz() const { return device_format_.freq; }

  // The bytes the DSP played since the last call (8-bit unsigned mono), at
  // `sample_period_us` microseconds a byte.
  void Feed(const std::vector<uint8_t>& bytes, uint32_t sample_period_us);

  // Off: every byte is held exactly as long as the rates say, whatever the
  // queue does (for checking the conversion).
  void FollowDeviceClock(bool on) { follow_device_clock_ = on; }

  // Times the device ran dry while the DSP was playing.
  uint64_t underruns() const { return underruns_; }
  int lead_ms() const { return lead_ms_; }
  // Device frames of the DSP's sound queued so far (the silence of the
  // lead not counted).
  uint64_t frames_queued() const { return frames_queued_; }

 private:
  bool MakeStream(uint32_t sample_period_us);
  void QueueSilence(int ms);
  void Queue(int bytes);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec device_format_{};
  SDL_AudioStream* stream_ = nullptr;
  uint32_t stream_period_us_ = 0;
  uint32_t hold_ = 1;
  double phase_ = 0;          // the fraction of a held sample carried over
  int lead_ms_ = kLeadMs;
  double average_queue_ms_ = kLeadMs;
  bool follow_device_clock_ = true;
  std::vector<uint8_t> held_;
  bool playing_ = false;
  uint64_t underruns_ = 0;
  uint64_t frames_queued_ = 0;
  std::vector<uint8_t> converted_;
};

}  // namespace host

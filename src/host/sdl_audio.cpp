#include "host/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace host {

AudioOut::~AudioOut() {
  if (stream_) SDL_FreeAudioStream(stream_);
  if (device_) SDL_CloseAudioDevice(device_);
}

bool AudioOut::Open(std::string& error) {
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &device_format_,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device_) {
    error = SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool AudioOut::MakeStream(uint32_t sample_period_us) {
  if (stream_) {
    // What the old rate still holds goes out first.
    SDL_AudioStreamFlush(stream_);
    int available = SDL_AudioStreamAvailable(stream_);
    converted_.resize(size_t(available));
    Queue(SDL_AudioStreamGet(stream_, converted_.data(), available));
    SDL_FreeAudioStream(stream_);
    stream_ = nullptr;
  }
  // hold x (1000000 / period) source samples a second against the
  // device's rate, in lowest terms so that the stream's numbers stay small.
  hold_ = uint32_t((2ull * uint64_t(device_format_.freq) * sample_period_us + 999999) / 1000000);
  if (hold_ == 0) hold_ = 1;
  uint64_t source = uint64_t(hold_) * 1000000;
  uint64_t target = uint64_t(device_format_.freq) * sample_period_us;
  uint64_t common = std::gcd(source, target);
  stream_ = SDL_NewAudioStream(AUDIO_U8, 1, int(source / common), device_format_.format, device_format_.channels,
                               int(target / common));
  stream_period_us_ = sample_period_us;
  return stream_ != nullptr;
}

void AudioOut::QueueSilence(int ms) {
  size_t frames = size_t(device_format_.freq) * size_t(ms) / 1000;
  converted_.assign(frames * device_format_.channels * SDL_AUDIO_BITSIZE(device_format_.format) / 8, uint8_t(device_format_.silence));
  SDL_QueueAudio(device_, converted_.data(), Uint32(converted_.size()));
}

void AudioOut::Feed(const std::vector<uint8_t>& bytes, uint32_t sample_period_us) {
  if (!device_) return;
  if (bytes.empty()) {
    playing_ = false;  // the DSP is quiet: a dry device is no underrun
    return;
  }
  if (sample_period_us == 0) return;
  if ((!stream_ || stream_period_us_ != sample_period_us) && !MakeStream(sample_period_us)) return;
  const Uint32 bytes_per_ms = Uint32(device_format_.freq) * device_format_.channels * (SDL_AUDIO_BITSIZE(device_format_.format) / 8) / 1000;
  Uint32 queued = SDL_GetQueuedAudioSize(device_);
  if (playing_ && queued == 0) {
    ++underruns_;
    lead_ms_ = std::min(lead_ms_ + kLeadStepMs, kMaxLeadMs);
  }
  if (!playing_ || queued == 0) {
    QueueSilence(lead_ms_);
    average_queue_ms_ = lead_ms_;
  } else if (follow_device_clock_ && queued > bytes_per_ms * Uint32(lead_ms_ + 200)) {
    // Far behind (the device stopped for a while): drop the backlog.
    SDL_ClearQueuedAudio(device_);
    QueueSilence(lead_ms_);
    average_queue_ms_ = lead_ms_;
  } else {
    average_queue_ms_ += (double(queued) / bytes_per_ms - average_queue_ms_) / 64;
  }
  playing_ = true;
  // A queue below the lead means the device plays faster than the machine
  // makes sound: each byte is held a little longer, and the other way round.
  double stretch =
      !follow_device_clock_ ? 1 : 1 + std::clamp((lead_ms_ - average_queue_ms_) / lead_ms_ * 0.25, -0.08, 0.08);
  double per_byte = hold_ * stretch;
  held_.clear();
  held_.reserve(size_t(bytes.size() * per_byte) + 2);
  for (uint8_t byte : bytes) {
    phase_ += per_byte;
    double whole = std::floor(phase_);
    phase_ -= whole;
    held_.insert(held_.end(), size_t(whole), byte);
  }
  SDL_AudioStreamPut(stream_, held_.data(), int(held_.size()));
  int available = SDL_AudioStreamAvailable(stream_);
  if (available <= 0) return;
  converted_.resize(size_t(available));
  Queue(SDL_AudioStreamGet(stream_, converted_.data(), available));
}

void AudioOut::Queue(int bytes) {
  if (bytes <= 0) return;
  SDL_QueueAudio(device_, converted_.data(), Uint32(bytes));
  frames_queued_ += uint64_t(bytes) / (device_format_.channels * (SDL_AUDIO_BITSIZE(device_format_.format) / 8));
}

}  // namespace host

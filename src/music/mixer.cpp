#include "music/mixer.h"

#include <algorithm>
#include <cstring>

#include "hardware/memory.h"
#include "music/sequencer.h"
#include "music/sound.h"

namespace music {

std::array<Channel, 4> Channels{};

namespace {

// The four channels are mixed in one pass over the block. Channel 0 stores
// c + 80h and the others add c, all in 8 bits, and a muted or ended channel
// adds nothing (channel 0 then stores 80h): so every byte is 80h plus the
// contributions of the channels sounding there, wrapped to 8 bits, exactly
// as one pass per channel would make it.
struct Voice {
  Channel* channel;
  const int8_t* sample;
  int factor;
  uint32_t step;
  // Position and fraction side by side, 16.8 bits: adding the 8.8 step is
  // adding its low byte to the fraction and its high byte and the carry to
  // the position. The fraction starts at 0 in every block.
  uint32_t at;
  uint16_t end;
};

template <int N>
void MixRun(Voice* const* voices, uint8_t* out, uint32_t count) {
  const int8_t* sample[N];
  int factor[N];
  uint32_t step[N], at[N];
  for (int v = 0; v < N; ++v) {
    sample[v] = voices[v]->sample;
    factor[v] = voices[v]->factor;
    step[v] = voices[v]->step;
    at[v] = voices[v]->at;
  }
  for (uint32_t k = 0; k < count; ++k) {
    int sum = 0x80;
    for (int v = 0; v < N; ++v) {
      sum += (sample[v][at[v] >> 8] * factor[v]) >> 8;  // floor: arithmetic shift
      at[v] += step[v];
    }
    out[k] = uint8_t(sum);
  }
  // The position is 16 bits: past FFFFh it wraps.
  for (int v = 0; v < N; ++v) voices[v]->at = at[v] & 0xFFFFFF;
}

}  // namespace

void MixChannels(uint8_t* out, uint16_t length) {
  Voice voices[4];
  int count = 0;
  for (auto& ch : Channels) {
    if (ch.Muted) {
      ch.Position = 0;
      ch.PassEnd = 0;
      continue;
    }
    // The volume factor once per channel and block.
    voices[count++] = Voice{&ch, reinterpret_cast<const int8_t*>(hw::RealPointer(ch.Sample, 0)),
                            (ch.Volume * MasterVolume) >> 8, ch.Step, uint32_t(ch.Position) << 8, ch.PassEnd};
  }
  bool sounding[4] = {true, true, true, true};
  uint32_t i = 0;
  while (i < length) {
    Voice* live[4];
    int n = 0;
    uint32_t run = length - i;
    for (int v = 0; v < count; ++v) {
      if (!sounding[v]) continue;
      Voice& voice = voices[v];
      const Channel& ch = *voice.channel;
      if ((voice.at >> 8) >= voice.end) {
        // The pass is over: on from the loop's start, the fraction carrying
        // on and how far the position ran past the end dropped.
        voice.at = uint32_t(ch.LoopStart) << 8 | (voice.at & 0xFF);
        voice.end = uint16_t(ch.LoopStart + ch.LoopLength);
        // No loop (or, from a broken channel, one that ends before it
        // starts): silent for the rest of this block.
        if (ch.LoopLength == 0 || ch.LoopStart >= voice.end) {
          voice.end = 0;
          sounding[v] = false;
          continue;
        }
      }
      // The bytes before this channel's position reaches its pass's end.
      if (voice.step != 0) run = std::min(run, ((uint32_t(voice.end) << 8) - voice.at + voice.step - 1) / voice.step);
      live[n++] = &voice;
    }
    switch (n) {
      case 0: std::memset(out + i, 0x80, run); break;
      case 1: MixRun<1>(live, out + i, run); break;
      case 2: MixRun<2>(live, out + i, run); break;
      case 3: MixRun<3>(live, out + i, run); break;
      default: MixRun<4>(live, out + i, run); break;
    }
    i += run;
  }
  for (int v = 0; v < count; ++v) {
    voices[v].channel->Position = uint16_t(voices[v].at >> 8);
    voices[v].channel->PassEnd = voices[v].end;
  }
}

void MixBlock() {
  if (!SequencerPaused) SequencerTick();
  MixChannels(hw::Physical(DmaBufferAddress + WritePosition), BlockLength);
  WritePosition = uint16_t(WritePosition + BlockLength);
  if (WritePosition >= 3 * BlockLength) WritePosition = 0;
}

void MuteChannel(int channel) { Channels[size_t(channel)].Muted = true; }
void UnmuteChannel(int channel) { Channels[size_t(channel)].Muted = false; }
void MuteAll() {
  for (auto& ch : Channels) ch.Muted = true;
}
void UnmuteAll() {
  for (auto& ch : Channels) ch.Muted = false;
}

void ResetChannels() {
  for (auto& ch : Channels) {
    ch.Step = 0x2000;
    ch.PassEnd = 0;
    ch.LoopStart = 0;
    ch.LoopLength = 0;
  }
  ClearSlides();
}

void ResetMixerState() {
  Channels = {};
  MasterVolume = 0;
}

}  // namespace music

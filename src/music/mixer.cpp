#include "music/mixer.h"

#include <algorithm>
#include <cstring>

#include "hardware/memory.h"
#include "music/sequencer.h"
#include "music/sound.h"

namespace music {

std::array<Channel, 4> Channels{};

namespace {

// The channels are mixed two at a time. Channel 0 stores c + 80h and the
// others add c, all in 8 bits, and a muted or ended channel adds nothing
// (channel 0 then stores 80h): so every byte is 80h plus the contributions
// of the channels sounding there, wrapped to 8 bits, exactly as one pass
// per channel would make it.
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
  uint32_t left;  // output bytes until the position reaches the pass's end
  bool sounding;
};

// Makes the voice ready for its next byte: at the end of its pass it goes
// on from the loop's start, the fraction carrying on and how far the
// position ran past the end dropped. Without a loop (or, from a broken
// channel, with one that ends before it starts) it falls silent for the
// rest of the block.
void EnterPass(Voice& v) {
  if ((v.at >> 8) >= v.end) {
    const Channel& ch = *v.channel;
    v.at = uint32_t(ch.LoopStart) << 8 | (v.at & 0xFF);
    v.end = uint16_t(ch.LoopStart + ch.LoopLength);
    if (ch.LoopLength == 0 || ch.LoopStart >= v.end) {
      v.end = 0;
      v.sounding = false;
      return;
    }
  }
  v.left = v.step == 0 ? ~0u : ((uint32_t(v.end) << 8) - v.at + v.step - 1) / v.step;
}

// Two sounding voices from byte i on, with their state kept in registers
// from one pass end to the next, until the block is full or one of them
// falls silent. Returns where it stopped.
template <bool store>
uint32_t MixTwo(Voice& a, Voice& b, uint8_t* out, uint32_t i, uint32_t length) {
  const int8_t* sample_a = a.sample;
  const int8_t* sample_b = b.sample;
  const int factor_a = a.factor, factor_b = b.factor;
  const uint32_t step_a = a.step, step_b = b.step;
  uint32_t at_a = a.at, at_b = b.at;
  for (;;) {
    const uint32_t run = std::min(length - i, std::min(a.left, b.left));
    uint8_t* o = out + i;
    for (uint32_t k = 0; k < run; ++k) {
      int sum = store ? 0x80 : o[k];
      sum += (sample_a[at_a >> 8] * factor_a) >> 8;  // floor: arithmetic shift
      sum += (sample_b[at_b >> 8] * factor_b) >> 8;
      at_a += step_a;
      at_b += step_b;
      o[k] = uint8_t(sum);
    }
    // The position is 16 bits: past FFFFh it wraps (only ever on a run's
    // last byte, as a run ends where a pass does).
    a.at = at_a &= 0xFFFFFF;
    b.at = at_b &= 0xFFFFFF;
    a.left -= run;
    b.left -= run;
    i += run;
    if (i >= length) return i;
    if (a.left == 0) {
      EnterPass(a);
      at_a = a.at;
    }
    if (b.left == 0) {
      EnterPass(b);
      at_b = b.at;
    }
    if (!a.sounding || !b.sounding) return i;
  }
}

// One sounding voice from byte i on, the same way, until the block is full
// or it falls silent.
template <bool store>
uint32_t MixOne(Voice& a, uint8_t* out, uint32_t i, uint32_t length) {
  const int8_t* sample = a.sample;
  const int factor = a.factor;
  const uint32_t step = a.step;
  uint32_t at = a.at;
  for (;;) {
    const uint32_t run = std::min(length - i, a.left);
    uint8_t* o = out + i;
    for (uint32_t k = 0; k < run; ++k) {
      const int c = (sample[at >> 8] * factor) >> 8;  // floor: arithmetic shift
      o[k] = store ? uint8_t(c + 0x80) : uint8_t(o[k] + c);
      at += step;
    }
    a.at = at &= 0xFFFFFF;
    a.left -= run;
    i += run;
    if (i >= length) return i;
    EnterPass(a);
    at = a.at;
    if (!a.sounding) return i;
  }
}

// Mixes a pair of voices over the block: the first pair stores, the second
// adds.
template <bool store>
void MixPair(Voice* voices, uint8_t* out, uint16_t length) {
  uint32_t i = 0;
  while (i < length) {
    Voice* live[2];
    int n = 0;
    for (int v = 0; v < 2; ++v)
      if (voices[v].sounding) live[n++] = &voices[v];
    if (n == 0) {
      if (store) std::memset(out + i, 0x80, length - i);
      return;
    }
    i = n == 2 ? MixTwo<store>(*live[0], *live[1], out, i, length) : MixOne<store>(*live[0], out, i, length);
  }
}

}  // namespace

void MixChannels(uint8_t* out, uint16_t length) {
  Voice voices[4];
  for (size_t c = 0; c < 4; ++c) {
    Channel& ch = Channels[c];
    Voice& v = voices[c];
    if (ch.Muted) {
      ch.Position = 0;
      ch.PassEnd = 0;
      v = Voice{&ch, nullptr, 0, 0, 0, 0, 0, false};
      continue;
    }
    // The volume factor once per channel and block.
    v = Voice{&ch, reinterpret_cast<const int8_t*>(hw::RealPointer(ch.Sample, 0)), (ch.Volume * MasterVolume) >> 8,
              ch.Step, uint32_t(ch.Position) << 8, ch.PassEnd, 0, true};
    EnterPass(v);
  }
  MixPair<true>(voices, out, length);
  MixPair<false>(voices + 2, out, length);
  for (size_t c = 0; c < 4; ++c) {
    if (Channels[c].Muted) continue;
    Channels[c].Position = uint16_t(voices[c].at >> 8);
    Channels[c].PassEnd = voices[c].end;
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

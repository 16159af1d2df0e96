#include "music/mixer.h"

#include <cstring>

#include "hardware/memory.h"
#include "music/sequencer.h"
#include "music/sound.h"

namespace music {

std::array<Channel, 4> Channels{};

namespace {

enum class Mode { Store, Add };

template <Mode mode>
void MixChannel(Channel& ch, uint8_t* out, uint16_t length) {
  // The volume factor once per channel and block.
  const int f = (ch.Volume * MasterVolume) >> 8;
  const int8_t* sample = reinterpret_cast<const int8_t*>(hw::RealPointer(ch.Sample, 0));
  const uint8_t whole = uint8_t(ch.Step >> 8);
  const uint8_t part = uint8_t(ch.Step);
  uint16_t position = ch.Position;
  uint16_t end = ch.PassEnd;
  uint8_t fraction = 0;
  uint16_t i = 0;
  for (; i < length; ++i) {
    if (position >= end) {
      // The pass is over; how far it ran past the end is dropped.
      position = ch.LoopStart;
      end = uint16_t(ch.LoopStart + ch.LoopLength);
      // No loop (or, from a broken channel, one that ends before it
      // starts): the rest of this block is silent.
      if (ch.LoopLength == 0 || position >= end) {
        end = 0;
        break;
      }
    }
    int c = (sample[position] * f) >> 8;  // floor: arithmetic shift
    if constexpr (mode == Mode::Store) {
      out[i] = uint8_t(c + 0x80);
    } else {
      out[i] = uint8_t(out[i] + c);
    }
    unsigned sum = unsigned(fraction) + part;
    fraction = uint8_t(sum);
    position = uint16_t(position + whole + (sum >> 8));
  }
  if constexpr (mode == Mode::Store) {
    if (i < length) std::memset(out + i, 0x80, size_t(length - i));
  }
  ch.Position = position;
  ch.PassEnd = end;
}

}  // namespace

void MixChannels(uint8_t* out, uint16_t length) {
  for (size_t c = 0; c < Channels.size(); ++c) {
    Channel& ch = Channels[c];
    if (ch.Muted) {
      if (c == 0) std::memset(out, 0x80, length);
      ch.Position = 0;
      ch.PassEnd = 0;
    } else if (c == 0) {
      MixChannel<Mode::Store>(ch, out, length);
    } else {
      MixChannel<Mode::Add>(ch, out, length);
    }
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

// The mixer: four channels of signed 8-bit samples mixed into blocks of
// 8-bit unsigned output (80h = silence). Pure computation on memory; the
// output driver (sound.h) owns the ring buffer it mixes into.
//
// A channel's contribution to one output byte is floor(s x f / 256) with
// f = Volume x MasterVolume div 256, so up to volume 64 each channel lies in
// -32..31 and four of them around 80h never leave a byte. Louder volumes
// wrap; there is no clipping stage.
#pragma once
#include <array>
#include <cstdint>

#include "music/music_volume.h"

namespace music {

struct Channel {
  uint16_t Sample = 0;    // block handle of the signed sample bytes
  uint16_t Position = 0;  // integer read position
  uint16_t PassEnd = 0;   // where this pass ends: the sample's length, then the loop's end
  uint16_t LoopStart = 0;
  uint16_t LoopLength = 0;  // 0 = play once
  uint16_t Step = 0;      // 8.8 source samples per output byte
  uint8_t Volume = 0;
  bool Muted = false;
};

extern std::array<Channel, 4> Channels;

// Mixes the four channels into `length` bytes at `out` (channel 0 stores,
// the others add); no sequencer tick. The fraction of each position starts
// at 0 and is dropped at the end.
void MixChannels(uint8_t* out, uint16_t length);
// One sequencer tick unless the sequencer is paused, then one block of the
// ring buffer at WritePosition, which moves on by a block.
void MixBlock();

void MuteChannel(int channel);
void UnmuteChannel(int channel);
void MuteAll();
void UnmuteAll();
// Every channel gets Step 2000h and PassEnd, LoopStart, LoopLength 0; the
// sequencer's slides and portamento are cleared. Sample, Position, Volume,
// Muted and the period stay.
void ResetChannels();

void ResetMixerState();

}  // namespace music

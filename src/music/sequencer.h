// The sequencer: walks the order table and the patterns of a loaded module
// and drives the four mixer channels. It has no clock of its own: the mixer
// runs one SequencerTick per block, and a block lasts 1/50 s at both output
// rates, so the music runs at 50 ticks a second and only the ticks per row
// (the speed) change.
//
// Effects acted on: 1 and 2 period slides, 3 tone portamento, 5 tone
// portamento with volume slide, Ah volume slide, Bh position jump, Ch set
// volume (not limited), Dh pattern break (parameter ignored), Fh ticks per
// row (any value; 0 gives 256). Every other effect is ignored.
#pragma once
#include <array>
#include <cstdint>

namespace music {

struct ChannelSlide {
  uint16_t Period = 0;
  uint16_t TargetPeriod = 0;
  int16_t SlideAmount = 0;  // period change per tick, shared by effects 1, 2, 3 and 5
  bool PortaOn = false;
  bool SlideOn = false;
  int8_t VolumeSlide = 0;
};

extern bool SequencerPaused;
extern uint16_t CurrentModule;
extern uint16_t RowOffset;  // pattern x 1024 + row x 16 of the next row
extern uint8_t OrderPosition;
extern uint8_t Speed;
extern uint8_t TickCounter;
extern bool BreakFlag;
extern std::array<uint16_t, 36> StepTable;  // index note + 12
extern uint32_t StepConstant;
extern std::array<ChannelSlide, 4> Slides;

// Starts `module` from its first order position; nothing when SoundDevice
// is not the Sound Blaster or the module was not loaded. Channels stay
// muted when MusicOff is set.
void StartMusic(uint16_t module);
void SequencerTick();
void BuildStepTable(uint16_t rate_hz);
void PauseSequencer();
void ResumeSequencer();

// The smallest period whose step StepConstant div period fits 16 bits.
uint16_t MinimumPeriod();
// Clears the slide state of every channel (part of ResetChannels).
void ClearSlides();

void ResetSequencerState();

}  // namespace music

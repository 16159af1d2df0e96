/*
 * Turns the rows of the current module into settings of the mixer's Channels, one tick at a time.
 * SequencerTick counts TickCounter down; when it reaches zero PlayRow reads four cells and moves
 * the song position on, and on the ticks between, EffectTick applies what the row left in Slides.
 * BuildStepTable must have run for the output rate first, because pitches come from StepTable and
 * StepConstant. StartMusic then sets the position and lets the ticks begin.
 */
#include "music/sequencer.h"

#include <cmath>

#include "hardware/memory.h"
#include "music/mixer.h"
#include "music/module.h"
#include "settings/settings.h"

namespace music {

bool SequencerPaused = false;
uint16_t CurrentModule = 0;
uint16_t RowOffset = 0;
uint8_t OrderPosition = 0;
uint8_t Speed = 0;
uint8_t TickCounter = 0;
bool BreakFlag = false;
std::array<uint16_t, 36> StepTable{};
uint32_t StepConstant = 0;
std::array<ChannelSlide, 4> Slides{};

namespace {

// Twelve semitone ratios to three decimals; halved for the octave below
// note 0, doubled for the one above.
constexpr std::array<double, 12> kSemitoneRatios = {1.000, 1.059, 1.122, 1.189, 1.260, 1.335,
                                                     1.414, 1.498, 1.587, 1.682, 1.782, 1.888};

// The upper half wins when both are set: 25h gives +2, 05h gives -5.
void SetVolumeSlide(ChannelSlide& slide, uint8_t p) {
  int up = p >> 4;
  int down = p & 0x0F;
  slide.VolumeSlide = int8_t(up != 0 ? up : -down);
}

void PlayRow() {
  // Volume slides last for one row. SlideAmount and TargetPeriod are kept, so a later portamento
  // can go on without naming them again.
  for (auto& s : Slides) s.VolumeSlide = 0;
  BreakFlag = false;
  ModuleRecord& record = Record(CurrentModule);
  const uint8_t* row = hw::RealPointer(record.PatternBlock, RowOffset);
  for (int c = 0; c < 4; ++c) {
    const uint8_t* cell = row + 4 * c;
    int8_t note = int8_t(cell[0]);
    uint8_t instrument = cell[1];
    uint8_t effect = cell[2];
    uint8_t p = cell[3];
    Channel& ch = Channels[size_t(c)];
    ChannelSlide& slide = Slides[size_t(c)];
    slide.PortaOn = false;
    slide.SlideOn = false;

    // A note alone changes the pitch of whatever the channel is playing;
    // only an instrument restarts the sample.
    if (note != kNoNote) {
      if (effect == 3) {
        slide.TargetPeriod = NotePeriod(note);
      } else {
        // Notes run from -12 to 23, which makes the index 0 to 35.
        ch.Step = StepTable[size_t(note + 12)];
        slide.Period = NotePeriod(note);
      }
    }
    if (instrument != 0) {
      int i = instrument - 1;
      ch.Sample = record.SampleBlock[i];
      ch.Position = 0;
      ch.PassEnd = record.SampleLength[i];
      ch.LoopStart = record.RepeatStart[i];
      ch.LoopLength = record.RepeatLength[i];
      ch.Volume = record.SampleVolume[i];
    }
    switch (effect) {
      case 0x1:
        slide.SlideAmount = int16_t(-p);
        slide.SlideOn = true;
        break;
      case 0x2:
        slide.SlideAmount = int16_t(p);
        slide.SlideOn = true;
        break;
      case 0x3:
        slide.PortaOn = true;
        if (p != 0) slide.SlideAmount = int16_t(p);
        break;
      case 0x5:
        slide.PortaOn = true;
        SetVolumeSlide(slide, p);
        break;
      case 0xA:
        SetVolumeSlide(slide, p);
        break;
      case 0xB:
        BreakFlag = true;
        // One less than the target, because the end of this row adds 1: B05 stores 4 and goes on
        // at 5, B00 stores 255 and wraps to 0.
        OrderPosition = uint8_t(p - 1);
        break;
      case 0xC:
        ch.Volume = p;
        break;
      case 0xD:
        BreakFlag = true;
        break;
      case 0xF:
        Speed = p;
        break;
      default:
        break;
    }
  }
  RowOffset = uint16_t(RowOffset + 16);
  // A break drops the row part, so it passes the same end-of-pattern test as row 63 does. In
  // pattern 2, row 5, the offset 2144 becomes 2048. A jump and a break in one row still advance
  // the order only once.
  if (BreakFlag) RowOffset &= 0xFC00;
  if ((RowOffset & 0x3FF) == 0) {
    OrderPosition = uint8_t(OrderPosition + 1);
    // The song starts over after its last position, and a jump past the end lands here too.
    if (OrderPosition >= record.SongLength) OrderPosition = 0;
    RowOffset = uint16_t(record.OrderTable[OrderPosition] * kPatternBytes);
  }
}

// Slides and portamento keep the period within MinimumPeriod..65535, so
// that the step StepConstant div Period is always defined and fits 16 bits.
uint16_t HoldPeriod(int32_t period) {
  int32_t low = MinimumPeriod();
  // The argument is signed and 32 bits wide, so a slide to -100 is caught here instead of wrapping
  // to a very long period.
  if (period < low) return uint16_t(low);
  if (period > 0xFFFF) return 0xFFFF;
  return uint16_t(period);
}

// Runs on every tick but the row's own: at speed 6 a slide of 2 moves the period by 10 per row.
void EffectTick() {
  for (int c = 0; c < 4; ++c) {
    Channel& ch = Channels[size_t(c)];
    ChannelSlide& slide = Slides[size_t(c)];
    if (slide.PortaOn) {
      int32_t period = slide.Period;
      int32_t target = slide.TargetPeriod;
      if (period < target) {
        period += slide.SlideAmount;
        if (period > target) period = target;
      } else {
        period -= slide.SlideAmount;
        if (period < target) period = target;
      }
      slide.Period = HoldPeriod(period);
      ch.Step = uint16_t(StepConstant / slide.Period);
    } else if (slide.SlideOn) {
      slide.Period = HoldPeriod(int32_t(slide.Period) + slide.SlideAmount);
      ch.Step = uint16_t(StepConstant / slide.Period);
    }
    if (slide.VolumeSlide != 0) {
      // The sum wraps in 8 bits: 3 - 5 becomes 254 and ends as 0, while 60 + 8 is 68 and ends as
      // 64.
      uint8_t v = uint8_t(ch.Volume + slide.VolumeSlide);
      // Above 64 after a slide down means the volume went below 0.
      if (v > 64) v = slide.VolumeSlide > 0 ? 64 : 0;
      ch.Volume = v;
    }
  }
}

bool IsSoundBlaster() {
  return formats::IsSoundBlaster(settings::ConfigRecord.SoundDevice);
}

}  // namespace

// At 8196 Hz StepConstant is 109515, so the smallest period is 2: a step of 54757 fits, 109515
// would not.
uint16_t MinimumPeriod() { return uint16_t(StepConstant / 65536 + 1); }

void StartMusic(uint16_t module) {
  if (!IsSoundBlaster()) return;
  // Muted before the state changes and resumed only when it is complete, so
  // the interrupt never plays a half-set song.
  MuteAll();
  if (module == 0) return;  // the tune was refused: silence
  CurrentModule = module;
  Speed = 6;
  // The first tick brings this to zero, so the first row plays at once and not after six ticks.
  TickCounter = 1;
  OrderPosition = 0;
  RowOffset = uint16_t(Record(module).OrderTable[0] * kPatternBytes);
  ResumeSequencer();
  if (settings::ConfigRecord.MusicOff == 0) UnmuteAll();
}

void SequencerTick() {
  TickCounter = uint8_t(TickCounter - 1);
  if (TickCounter == 0) {
    PlayRow();
    // Set after PlayRow, so a speed change already holds for the row that carries it. A speed of 0
    // wraps on the next decrement and lasts 256 ticks.
    TickCounter = Speed;
  } else {
    EffectTick();
  }
}

// Note 0 plays 8192 samples a second, with 256 as a step of one sample: at 8196 Hz its entry is
// 255.875, rounded to 256. The rate must not be zero.
void BuildStepTable(uint16_t rate_hz) {
  double base = 8192.0 * 256.0 / rate_hz;
  for (size_t i = 0; i < StepTable.size(); ++i) {
    double octave = i < 12 ? 0.5 : i < 24 ? 1.0 : 2.0;
    StepTable[i] = uint16_t(std::lround(kSemitoneRatios[i % 12] * octave * base));
  }
  // Period 428 divided into this gives the step of note 0, which keeps slides in tune with
  // StepTable.
  StepConstant = uint32_t(std::lround(428.0 * base));
}

void PauseSequencer() { SequencerPaused = true; }
void ResumeSequencer() { SequencerPaused = false; }

void ClearSlides() {
  for (auto& s : Slides) {
    s.SlideAmount = 0;
    s.TargetPeriod = 0;
    s.PortaOn = false;
    s.SlideOn = false;
  }
}

// This clears the step table as well, so BuildStepTable has to run again before any row is played.
void ResetSequencerState() {
  SequencerPaused = false;
  CurrentModule = 0;
  RowOffset = 0;
  OrderPosition = 0;
  Speed = 0;
  TickCounter = 0;
  BreakFlag = false;
  StepTable = {};
  StepConstant = 0;
  Slides = {};
}

}  // namespace music

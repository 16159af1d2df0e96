// The sequencer driven alone: row timing, notes and instruments, every
// implemented effect with its edge cases, and the song looping for ever.
#include <gtest/gtest.h>

#include "music_fixture.h"

namespace {

using music::Channels;
using music::Slides;
using test::ModuleCell;
using test::TestModule;

class SequencerTest : public test::MusicTest {};

TEST_F(SequencerTest, StepTablesAtBothRates) {
  const std::array<uint16_t, 36> fast = {64,  68,  72,  76,  81,  85,  90,  96,  102, 108, 114, 121,
                                         128, 135, 144, 152, 161, 171, 181, 192, 203, 215, 228, 242,
                                         256, 271, 287, 304, 322, 342, 362, 383, 406, 430, 456, 483};
  const std::array<uint16_t, 36> slow = {128, 135, 144, 152, 161, 171, 181, 192, 203, 215, 228, 242,
                                         256, 271, 287, 304, 322, 342, 362, 383, 406, 430, 456, 483,
                                         512, 542, 574, 608, 645, 683, 724, 767, 812, 861, 912, 966};
  music::BuildStepTable(16393);
  EXPECT_EQ(music::StepTable, fast);
  EXPECT_EQ(music::StepConstant, 54754u);
  EXPECT_EQ(music::MinimumPeriod(), 1);
  music::BuildStepTable(8196);
  EXPECT_EQ(music::StepTable, slow);
  EXPECT_EQ(music::StepConstant, 109515u);
  EXPECT_EQ(music::MinimumPeriod(), 2);  // 109515 div 1 does not fit 16 bits
}

// Every row restarts instrument 1 on channel 0, so the ticks at which its
// position goes back to 0 are the row ticks.
TEST_F(SequencerTest, RowsLastSpeedTicks) {
  struct Case {
    int speed;  // -1: the default
    int ticks_per_row;
  } cases[] = {{-1, 6}, {1, 1}, {3, 3}, {32, 32}, {0, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    TestModule song;
    song.instruments = {test::Tone(64)};
    for (int row = 0; row < 64; ++row) song.Cell(0, row, 0) = ModuleCell{0, 1, 0, 0};
    if (c.speed >= 0) song.Cell(0, 0, 1) = ModuleCell{0, 0, 0xF, uint8_t(c.speed)};
    Start(song);
    std::vector<int> row_ticks;
    for (int tick = 0; tick < 3 * c.ticks_per_row + 1; ++tick) {
      Channels[0].Position = 99;
      music::SequencerTick();
      if (Channels[0].Position == 0) row_ticks.push_back(tick);
    }
    // The first tick plays row 0 at once.
    EXPECT_EQ(row_ticks, (std::vector<int>{0, c.ticks_per_row, 2 * c.ticks_per_row, 3 * c.ticks_per_row}));
    EXPECT_EQ(music::RowOffset, 4 * 16);
  }
}

TEST_F(SequencerTest, NoteWithoutInstrumentKeepsTheSampleAndInstrumentWithoutNoteKeepsThePitch) {
  TestModule song;
  song.instruments = {test::Tone(100, 50), test::Tone(200, 20)};
  song.instruments[1].repeat_start = 100;
  song.instruments[1].repeat_length = 60;
  song.Cell(0, 0, 0) = ModuleCell{428, 1, 0, 0};
  song.Cell(0, 1, 0) = ModuleCell{214, 0, 0, 0};
  song.Cell(0, 2, 0) = ModuleCell{0, 2, 0, 0};
  song.Cell(0, 0, 1) = ModuleCell{0, 0, 0xF, 1};
  uint16_t module = Start(song);
  const auto& record = music::Record(module);
  Ticks(1);
  EXPECT_EQ(Channels[0].Step, 128);
  EXPECT_EQ(Channels[0].Sample, record.SampleBlock[0]);
  EXPECT_EQ(Channels[0].PassEnd, 100);
  EXPECT_EQ(Channels[0].Volume, 50);
  Channels[0].Position = 42;
  Channels[0].Volume = 7;
  Ticks(1);  // note alone: pitch up an octave, same sample, same place
  EXPECT_EQ(Channels[0].Step, 256);
  EXPECT_EQ(Slides[0].Period, 214);
  EXPECT_EQ(Channels[0].Position, 42);
  EXPECT_EQ(Channels[0].Volume, 7);
  Ticks(1);  // instrument alone: the new sample from its start at the old pitch
  EXPECT_EQ(Channels[0].Step, 256);
  EXPECT_EQ(Channels[0].Sample, record.SampleBlock[1]);
  EXPECT_EQ(Channels[0].Position, 0);
  EXPECT_EQ(Channels[0].PassEnd, 200);
  EXPECT_EQ(Channels[0].LoopStart, 100);
  EXPECT_EQ(Channels[0].LoopLength, 60);
  EXPECT_EQ(Channels[0].Volume, 20);
}

TEST_F(SequencerTest, PeriodSlideActsOnEffectTicksAndItsResultStays) {
  TestModule song;
  song.instruments = {test::Tone(64)};
  song.Cell(0, 0, 0) = ModuleCell{428, 1, 0x1, 2};
  song.Cell(0, 1, 0) = ModuleCell{0, 0, 0x2, 3};
  Start(song);
  Ticks(1);
  EXPECT_EQ(Slides[0].Period, 428);  // nothing on the row tick
  Ticks(5);
  EXPECT_EQ(Slides[0].Period, 418);
  EXPECT_EQ(Channels[0].Step, 54754 / 418);
  Ticks(1);  // the next row: no slide on its own tick
  EXPECT_EQ(Slides[0].Period, 418);
  Ticks(5);
  EXPECT_EQ(Slides[0].Period, 433);
}

TEST_F(SequencerTest, TonePortamento) {
  TestModule song;
  song.instruments = {test::Tone(64)};
  song.Cell(0, 0, 0) = ModuleCell{428, 1, 0, 0};
  song.Cell(0, 1, 0) = ModuleCell{404, 0, 0x3, 7};  // only the target changes
  song.Cell(0, 2, 0) = ModuleCell{0, 0, 0x1, 4};    // amount -4
  song.Cell(0, 3, 0) = ModuleCell{0, 0, 0x3, 0};    // goes on with -4: away from the target
  song.Cell(0, 4, 0) = ModuleCell{360, 0, 0x5, 0x01};  // struck at once, volume down by 1
  Start(song);
  Ticks(6);
  Ticks(1);
  EXPECT_EQ(Slides[0].Period, 428);
  EXPECT_EQ(Slides[0].TargetPeriod, 404);
  EXPECT_EQ(Channels[0].Step, 128);
  std::vector<int> periods;
  for (int i = 0; i < 5; ++i) {
    Ticks(1);
    periods.push_back(Slides[0].Period);
  }
  EXPECT_EQ(periods, (std::vector<int>{421, 414, 407, 404, 404}));  // stops exactly at the target
  EXPECT_EQ(Channels[0].Step, 54754 / 404);
  Ticks(6);
  EXPECT_EQ(Slides[0].Period, 384);  // effect 1 with 4: down by 4 a tick
  Ticks(6);
  EXPECT_EQ(Slides[0].Period, 364);  // -4 toward 404 from below moves away
  Ticks(1);
  EXPECT_EQ(Slides[0].Period, 360);
  EXPECT_EQ(Channels[0].Step, music::StepTable[size_t(3 + 12)]);
  EXPECT_EQ(Slides[0].TargetPeriod, 404);
  Ticks(1);
  EXPECT_EQ(Slides[0].Period, 356);  // toward the old target, with the amount last set
  EXPECT_EQ(Channels[0].Volume, 63);
}

TEST_F(SequencerTest, VolumeSlides) {
  struct Case {
    const char* what;
    uint8_t start_volume;
    uint8_t parameter;
    std::vector<int> volumes;  // after each of the five effect ticks
  } cases[] = {
      {"up to 64", 60, 0x30, {63, 64, 64, 64, 64}},
      {"down to 0", 3, 0x02, {1, 0, 0, 0, 0}},
      {"high digit wins", 10, 0x32, {13, 16, 19, 22, 25}},
      {"above 64 sliding down clamps to 0", 70, 0x01, {0, 0, 0, 0, 0}},
      {"above 64 sliding up clamps to 64", 70, 0x10, {64, 64, 64, 64, 64}},
      {"zero parameter does nothing", 30, 0x00, {30, 30, 30, 30, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestModule song;
    song.instruments = {test::Tone(64)};
    song.Cell(0, 0, 0) = ModuleCell{428, 1, 0xC, c.start_volume};
    song.Cell(0, 1, 0) = ModuleCell{0, 0, 0xA, c.parameter};
    Start(song);
    Ticks(6);
    EXPECT_EQ(Channels[0].Volume, c.start_volume);  // Ch is not limited to 64
    Ticks(1);
    std::vector<int> volumes;
    for (int i = 0; i < 5; ++i) {
      Ticks(1);
      volumes.push_back(Channels[0].Volume);
    }
    EXPECT_EQ(volumes, c.volumes);
  }
}

TEST_F(SequencerTest, JumpsBreaksAndTheEndOfTheSong) {
  struct Case {
    const char* what;
    ModuleCell cell;  // on row 5 of the pattern at order position 1
    uint8_t order_after;
  } cases[] = {
      {"Bh 0: position 0", {0, 0, 0xB, 0}, 0},
      {"Bh 2: position 2", {0, 0, 0xB, 2}, 2},
      {"Bh past the song: position 0", {0, 0, 0xB, 3}, 0},
      {"Dh: the next position, parameter ignored", {0, 0, 0xD, 0x37}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestModule song;
    song.song_length = 3;
    song.orders = {2, 0, 1};
    song.Cell(2, 0, 0) = ModuleCell{0, 0, 0xF, 1};
    song.Cell(0, 5, 2) = c.cell;
    Start(song);
    Ticks(64);  // all of pattern 2 at position 0
    EXPECT_EQ(music::OrderPosition, 1);
    Ticks(6);
    EXPECT_EQ(music::OrderPosition, c.order_after);
    EXPECT_EQ(music::RowOffset, song.orders[c.order_after] * 1024);  // row 0
  }
}

TEST_F(SequencerTest, SongLoopsForEver) {
  TestModule song;
  song.song_length = 2;
  song.orders = {1, 0, 1};
  song.Cell(1, 0, 0) = ModuleCell{0, 0, 0xF, 1};
  Start(song);
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(music::RowOffset, 1024);
    Ticks(64);
    EXPECT_EQ(music::OrderPosition, 1);
    EXPECT_EQ(music::RowOffset, 0);
    Ticks(64);
    EXPECT_EQ(music::OrderPosition, 0);
  }
}

TEST_F(SequencerTest, StepStaysDefinedWhereverSlidesTakeThePeriod) {
  struct Case {
    uint16_t rate;
    ModuleCell row0;
    ModuleCell row1;
    uint16_t period;  // after row 1's five effect ticks
  } cases[] = {
      // Portamento toward a target of 0 (no effect 3 note since the reset).
      {16393, {113, 1, 0, 0}, {0, 0, 0x3, 0xFF}, 1},
      {8196, {113, 1, 0, 0}, {0, 0, 0x3, 0xFF}, 2},
      // Slides past the ends of 16 bits are held there.
      {16393, {113, 1, 0x1, 0xFF}, {0, 0, 0x1, 0xFF}, 1},
      {8196, {113, 1, 0x1, 0xFF}, {0, 0, 0x1, 0xFF}, 2},
  };
  for (const auto& c : cases) {
    music::BuildStepTable(c.rate);
    TestModule song;
    song.instruments = {test::Tone(64)};
    song.Cell(0, 0, 0) = c.row0;
    song.Cell(0, 1, 0) = c.row1;
    Start(song);
    Ticks(12);
    EXPECT_EQ(Slides[0].Period, c.period);
    EXPECT_EQ(Channels[0].Step, uint16_t(music::StepConstant / c.period));
  }
  // Upward without bound: effect 2 with FFh at speed 255 for a row.
  TestModule song;
  song.instruments = {test::Tone(64)};
  song.Cell(0, 0, 0) = ModuleCell{856, 1, 0xF, 255};
  song.Cell(0, 1, 0) = ModuleCell{0, 0, 0x2, 0xFF};
  music::BuildStepTable(16393);
  Start(song);
  Ticks(255 + 255);
  EXPECT_EQ(Slides[0].Period, 0xFFFF);
  EXPECT_EQ(Channels[0].Step, 0);
}

TEST_F(SequencerTest, MusicOffRunsTheSongMuted) {
  settings::ConfigRecord.MusicOff = 1;
  TestModule song;
  song.instruments = {test::Tone(64)};
  song.Cell(0, 0, 0) = ModuleCell{428, 1, 0, 0};
  Start(song);
  EXPECT_FALSE(music::SequencerPaused);
  for (const auto& ch : Channels) EXPECT_TRUE(ch.Muted);
  Ticks(1);
  EXPECT_EQ(Channels[0].Step, 128);
}

TEST_F(SequencerTest, NothingStartsWithoutTheSoundBlasterOrWithoutAModule) {
  music::PauseSequencer();
  settings::ConfigRecord.SoundDevice = 1;
  music::StartMusic(0x1234);
  EXPECT_TRUE(music::SequencerPaused);
  EXPECT_EQ(music::CurrentModule, 0);
  settings::ConfigRecord.SoundDevice = 2;
  music::StartMusic(0);  // a refused tune
  EXPECT_TRUE(music::SequencerPaused);
  for (const auto& ch : Channels) EXPECT_TRUE(ch.Muted);
}

}  // namespace

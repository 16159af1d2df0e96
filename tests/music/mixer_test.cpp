// The mixer driven alone: block bytes for known channel states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "bank/fatal.h"
#include "hardware/memory.h"
#include "music_fixture.h"

namespace {

using music::Channels;

class MixerTest : public test::MusicTest {
 protected:
  uint16_t Sample(const std::vector<int8_t>& bytes) {
    uint16_t block = bank::AllocParagraphs(uint16_t(bytes.size() / 16 + 1));
    std::memcpy(hw::RealPointer(block, 0), bytes.data(), bytes.size());
    return block;
  }
  // Channel c plays `block` from its start, once through `length` bytes.
  void Trigger(int c, uint16_t block, uint16_t length, uint16_t step = 0x100, uint8_t volume = 64) {
    auto& ch = Channels[size_t(c)];
    ch.Sample = block;
    ch.Position = 0;
    ch.PassEnd = length;
    ch.LoopStart = 0;
    ch.LoopLength = 0;
    ch.Step = step;
    ch.Volume = volume;
    ch.Muted = false;
  }
  std::vector<uint8_t> Mix(uint16_t length) {
    std::vector<uint8_t> out(length, 0x55);
    music::MixChannels(out.data(), length);
    return out;
  }
  void SetUp() override {
    MusicTest::SetUp();
    music::MasterVolume = 255;
    for (auto& ch : Channels) ch.Muted = true;
  }
};

TEST_F(MixerTest, VolumeFactorAndStoreMode) {
  uint16_t s = Sample({127, 100, -1, -128});
  struct Case {
    uint8_t volume, master;
    std::vector<uint8_t> out;
  } cases[] = {
      {64, 255, {0x9F, 0x98, 0x7F, 0x60}},  // factor 63: 31, 24, -1, -32
      {64, 0, {0x80, 0x80, 0x80, 0x80}},
      {32, 255, {0x8F, 0x8C, 0x7F, 0x70}},  // factor 31: floor rounds toward minus
      {0, 255, {0x80, 0x80, 0x80, 0x80}},
  };
  for (const auto& c : cases) {
    Trigger(0, s, 4, 0x100, c.volume);
    music::MasterVolume = c.master;
    EXPECT_EQ(Mix(4), c.out) << int(c.volume) << " " << int(c.master);
  }
}

TEST_F(MixerTest, LaterChannelsAddAndLoudVolumesWrap) {
  uint16_t a = Sample({100, 100, 100, 100});
  uint16_t b = Sample({-100, 50, 127, 127});
  Trigger(0, a, 4);
  Trigger(2, b, 4);
  EXPECT_EQ(Mix(4), (std::vector<uint8_t>{0x80 + 24 - 25, 0x80 + 24 + 12, 0x80 + 24 + 31, 0x80 + 24 + 31}));
  // Effect Ch allows volumes above 64; nothing clips and the sum wraps.
  Trigger(0, a, 4, 0x100, 255);
  Trigger(1, a, 4, 0x100, 255);
  Trigger(2, a, 4, 0x100, 255);
  EXPECT_EQ(Mix(1)[0], uint8_t(0x80 + 3 * ((100 * 254) >> 8)));
}

TEST_F(MixerTest, MutedChannels) {
  uint16_t a = Sample(std::vector<int8_t>(64, 64));
  for (int c = 0; c < 4; ++c) {
    Trigger(c, a, 64);
    Channels[size_t(c)].Position = 10;
    Channels[size_t(c)].Muted = true;
  }
  EXPECT_EQ(Mix(8), std::vector<uint8_t>(8, 0x80));  // channel 0 muted writes silence
  for (const auto& ch : Channels) {
    EXPECT_EQ(ch.Position, 0);
    EXPECT_EQ(ch.PassEnd, 0);
  }
  // Muted channels 1..3 leave the bytes as channel 0 made them.
  Trigger(0, a, 64);
  Trigger(1, a, 64);
  Channels[1].Muted = true;
  EXPECT_EQ(Mix(4), std::vector<uint8_t>(4, 0x80 + 15));  // 64 x 63 / 256
}

TEST_F(MixerTest, HalfStepUsesEachByteTwiceAndTheFractionRestartsEachBlock) {
  uint16_t s = Sample({0, 32, 64, 96, 127, 127});
  Trigger(0, s, 6, 0x80);
  EXPECT_EQ(Mix(5), (std::vector<uint8_t>{0x80, 0x80, 0x87, 0x87, 0x8F}));
  EXPECT_EQ(Channels[0].Position, 2);  // the half step in hand is dropped
  EXPECT_EQ(Mix(2), (std::vector<uint8_t>{0x8F, 0x8F}));
  // 1.5 samples a byte: 0, 1 (fraction 128 carries), 3, 4 ...
  Trigger(0, s, 6, 0x180);
  EXPECT_EQ(Mix(4), (std::vector<uint8_t>{0x80, 0x87, 0x97, 0x9F}));
}

TEST_F(MixerTest, LoopsAndOneShotEnds) {
  std::vector<int8_t> bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = int8_t(i % 200 - 100);
  uint16_t s = Sample(bytes);
  auto expected_byte = [&](size_t source) { return uint8_t(0x80 + ((bytes[source] * 63) >> 8)); };

  // Loop 600..999 after the first pass 0..999.
  Trigger(0, s, 1000);
  Channels[0].LoopStart = 600;
  Channels[0].LoopLength = 400;
  std::vector<uint8_t> out;
  for (int block = 0; block < 8; ++block) {
    auto b = Mix(328);
    out.insert(out.end(), b.begin(), b.end());
  }
  for (size_t i = 0; i < out.size(); ++i) {
    size_t source = i < 1000 ? i : 600 + (i - 1000) % 400;
    ASSERT_EQ(out[i], expected_byte(source)) << i;
  }
  EXPECT_EQ(Channels[0].PassEnd, 1000);

  // No loop: the sample plays once, then channel 0 writes silence and its
  // pass end is 0 until the next trigger.
  Trigger(0, s, 1000);
  Channels[0].LoopStart = 600;
  out.clear();
  for (int block = 0; block < 4; ++block) {
    auto b = Mix(328);
    out.insert(out.end(), b.begin(), b.end());
  }
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i < 1000 ? expected_byte(i) : 0x80) << i;
  EXPECT_EQ(Channels[0].PassEnd, 0);
  EXPECT_EQ(Channels[0].Position, 600);

  // The same one-shot on channel 1 leaves channel 0's bytes after its end.
  uint16_t steady = Sample(std::vector<int8_t>(2000 % 1000 + 16, 0));
  Trigger(0, steady, 16, 0);  // step 0: byte 0 over and over
  Trigger(1, s, 10);
  auto b = Mix(12);
  EXPECT_EQ(b[9], expected_byte(9));
  EXPECT_EQ(b[10], 0x80);
  EXPECT_EQ(b[11], 0x80);
}

TEST_F(MixerTest, MixBlockTicksTheSequencerUnlessPausedAndWalksTheRing) {
  test::TestModule song;
  song.instruments = {test::Tone(64)};
  song.Cell(0, 0, 0) = test::ModuleCell{428, 1, 0, 0};
  Start(song);
  std::vector<uint8_t> ring(3 * 328 + 100, 0);
  auto block = bank::AllocParagraphs(uint16_t(ring.size() / 16 + 1));
  music::DmaBufferAddress = uint32_t(block) * 16;
  music::BlockLength = 328;
  music::WritePosition = 0;
  music::PauseSequencer();
  music::MixBlock();
  EXPECT_EQ(music::TickCounter, 1);  // paused: no tick
  EXPECT_EQ(music::WritePosition, 328);
  music::ResumeSequencer();
  music::MixBlock();
  EXPECT_EQ(music::TickCounter, 6);  // row 0 played
  EXPECT_EQ(music::WritePosition, 656);
  EXPECT_EQ(hw::PeekByte(block, 328), 0x80 + ((-128 * 63) >> 8));  // the tone's first byte
  EXPECT_EQ(hw::PeekByte(block, 656), 0);
  music::MixBlock();
  EXPECT_NE(hw::PeekByte(block, 656), 0);
  EXPECT_EQ(music::WritePosition, 0);
  EXPECT_EQ(hw::PeekByte(block, 3 * 328), 0);  // the spare bytes are never written
}

}  // namespace

namespace {

// The mixing rules one output byte at a time, channel after channel: the
// reference the mixer must match for any channel state.
void ReferenceMix(std::array<music::Channel, 4>& channels, uint8_t master, uint8_t* out, uint16_t length) {
  for (size_t c = 0; c < 4; ++c) {
    music::Channel& ch = channels[c];
    if (ch.Muted) {
      if (c == 0) std::memset(out, 0x80, length);
      ch.Position = ch.PassEnd = 0;
      continue;
    }
    const int f = ch.Volume * master / 256;
    const int8_t* s = reinterpret_cast<const int8_t*>(hw::RealPointer(ch.Sample, 0));
    uint16_t position = ch.Position, end = ch.PassEnd;
    uint8_t fraction = 0;
    for (uint16_t i = 0; i < length; ++i) {
      if (position >= end) {
        position = ch.LoopStart;
        end = uint16_t(ch.LoopStart + ch.LoopLength);
        if (ch.LoopLength == 0 || position >= end) {
          end = 0;
          if (c == 0) std::memset(out + i, 0x80, size_t(length - i));
          break;
        }
      }
      int v = s[position] * f;
      int contribution = v >= 0 ? v / 256 : -((-v + 255) / 256);
      out[i] = c == 0 ? uint8_t(contribution + 0x80) : uint8_t(out[i] + contribution);
      unsigned sum = fraction + (ch.Step & 0xFF);
      fraction = uint8_t(sum);
      position = uint16_t(position + (ch.Step >> 8) + (sum >> 8));
    }
    ch.Position = position;
    ch.PassEnd = end;
  }
}

TEST_F(MixerTest, MatchesTheRulesForAnyChannelState) {
  std::vector<int8_t> bytes(65503);
  std::mt19937 random(1234);
  for (auto& b : bytes) b = int8_t(random());
  uint16_t big = Sample(bytes);
  for (int round = 0; round < 3000; ++round) {
    auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    for (auto& ch : Channels) {
      ch.Sample = big;
      uint16_t length = uint16_t(pick(4) == 0 ? 65280 + pick(224) : pick(3000));
      ch.LoopLength = uint16_t(pick(3) == 0 ? 0 : pick(length + 1));
      ch.LoopStart = uint16_t(length - ch.LoopLength - (ch.LoopLength ? pick(length - ch.LoopLength + 1) : 0));
      ch.Position = uint16_t(pick(length + 300));
      ch.PassEnd = pick(4) == 0 ? 0 : length;
      // Steps on both sides of 100h and 200h, where the mixer's 32-byte and
      // 16-byte paths end.
      static const uint16_t kSteps[] = {0,     1,     0x80,  0xFF,  0x100, 0x101,
                                        0x17F, 0x1FF, 0x200, 0x201, 0x3C6, 0xFFFF};
      ch.Step = pick(2) ? kSteps[pick(12)] : uint16_t(random());
      ch.Volume = uint8_t(pick(5) == 0 ? random() : pick(65));
      ch.Muted = pick(6) == 0;
    }
    music::MasterVolume = uint8_t(pick(3) == 0 ? random() : 255);
    // The two block lengths the output uses, and lengths around the
    // 16- and 32-byte groups and past them.
    static const uint16_t kLengths[] = {328, 164, 1, 15, 16, 17, 31, 32, 33, 2100};
    const uint16_t block = kLengths[pick(10)];
    auto expected_channels = Channels;
    std::vector<uint8_t> expected(block, 0x33), got(block, 0x33);
    ReferenceMix(expected_channels, music::MasterVolume, expected.data(), block);
    music::MixChannels(got.data(), block);
    ASSERT_EQ(got, expected) << "round " << round;
    for (size_t c = 0; c < 4; ++c) {
      ASSERT_EQ(Channels[c].Position, expected_channels[c].Position) << round << " channel " << c;
      ASSERT_EQ(Channels[c].PassEnd, expected_channels[c].PassEnd) << round << " channel " << c;
    }
  }
}

// Loaded modules played by the sequencer: random 4-bit samples (halved or
// not), loops short and long, notes over the whole range with slides and
// volume changes, and the master volume moving as in a fade; every block
// the mixer must give the reference's bytes and leave the channels where
// the reference leaves them.
TEST_F(MixerTest, MatchesTheRulesOnRandomModules) {
  std::mt19937 random(99);
  auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
  for (int song_number = 0; song_number < 12; ++song_number) {
    test::TestModule song;
    const int instruments = 1 + int(pick(8));
    for (int i = 0; i < instruments; ++i) {
      test::ModuleInstrument in;
      static const uint32_t kLengths[] = {2, 4, 16, 30, 64, 200, 1000, 5000, 40000};
      const uint32_t length = kLengths[pick(9)];
      for (uint32_t k = 0; k < length; ++k) in.sample.push_back(int8_t(random()));
      in.volume = uint8_t(pick(65));
      if (pick(3) != 0) {
        in.repeat_length = std::max<uint32_t>(2, (pick(length) + 1) & ~1u);
        in.repeat_start = (pick(length - in.repeat_length + 1)) & ~1u;
      }
      song.instruments.push_back(in);
    }
    song.song_length = 2;
    song.orders = {0, 1};
    static const uint8_t kEffects[] = {0x0, 0x1, 0x2, 0x3, 0x5, 0xA, 0xC, 0xF};
    for (int p = 0; p < 2; ++p)
      for (int row = 0; row < 64; ++row)
        for (int c = 0; c < 4; ++c) {
          if (pick(3) == 0) continue;
          test::ModuleCell cell;
          cell.period = music::PeriodTable[pick(36)];
          cell.instrument = uint8_t(1 + pick(uint32_t(instruments)));
          cell.effect = kEffects[pick(8)];
          cell.parameter = uint8_t(cell.effect == 0xF ? 1 + pick(8) : cell.effect == 0xC ? pick(80) : random());
          song.Cell(p, row, c) = cell;
        }
    const bool halve = pick(2) == 0;
    uint16_t module = music::LoadModuleBytes(test::ModuleEntry(song), halve);
    ASSERT_NE(module, 0) << song_number;
    music::ResetChannels();
    music::StartMusic(module);
    music::MasterVolume = 255;
    const uint16_t block = pick(2) ? 328 : 164;
    for (int b = 0; b < 400; ++b) {
      music::SequencerTick();
      if (pick(20) == 0) music::MasterVolume = uint8_t(random());
      auto expected_channels = Channels;
      std::vector<uint8_t> expected(block, 0x33), got(block, 0x44);
      ReferenceMix(expected_channels, music::MasterVolume, expected.data(), block);
      music::MixChannels(got.data(), block);
      ASSERT_EQ(got, expected) << "song " << song_number << " block " << b;
      for (size_t c = 0; c < 4; ++c) {
        ASSERT_EQ(Channels[c].Position, expected_channels[c].Position) << song_number << " " << b << " " << c;
        ASSERT_EQ(Channels[c].PassEnd, expected_channels[c].PassEnd) << song_number << " " << b << " " << c;
      }
    }
  }
}

}  // namespace

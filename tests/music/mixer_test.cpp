// The mixer driven alone: block bytes for known channel states.
#include <gtest/gtest.h>

#include <cstring>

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
  test::ModuleSpec spec;
  spec.instruments = {test::Tone(64)};
  spec.Cell(0, 0, 0) = test::ModuleCell{428, 1, 0, 0};
  Start(spec);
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

// The output driver on the machine: how it programs the DMA controller and
// the DSP, where it puts the ring, the interrupt per block, and that every
// way out leaves the card halted, its vector back and its line masked.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frame/frame.h"
#include "hardware/cpu.h"
#include "machine/machine.h"
#include "music/mixer.h"
#include "music/sequencer.h"
#include "music/sound.h"
#include "settings/settings.h"
#include "support/support.h"

namespace {

class OutputTest : public ::testing::Test {
 protected:
  void Make(machine::Options options = {}) {
    options.trace_path = (dir_ / "trace.txt").string();
    m_ = test::FreshMachine(dir_.path(), {}, options);
    frame::ResetState();
    settings::ResetState();
    music::ResetState();
    settings::ConfigRecord.SoundDevice = 2;
    settings::ConfigRecord.SbPort = 0x220;
    settings::ConfigRecord.SbIrq = 7;
  }
  void Init() {
    music::SetSbPorts();
    music::InitSound();
  }
  // The trace lines so far, with the time cut off; the machine is gone.
  std::vector<std::string> CloseTrace() {
    m_.reset();
    std::ifstream in(dir_ / "trace.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
  }
  // The end-of-run check without the timer's line (no timer runs here).
  std::vector<std::string> SoundEndChecks() {
    std::vector<std::string> lines;
    for (const auto& l : m_->EndCheck())
      if (l.find("timer") == std::string::npos) lines.push_back(l);
    return lines;
  }
  test::ScratchDir dir_;
  std::unique_ptr<machine::Machine> m_;
};

TEST_F(OutputTest, RatesBlocksAndRingsOfBothDevices) {
  struct Case {
    uint8_t device;
    uint16_t rate;
    uint8_t time_constant;
    uint16_t block;
  } cases[] = {{2, 16393, 0xC3, 328}, {3, 8196, 0x86, 164}};
  for (const auto& c : cases) {
    Make();
    settings::ConfigRecord.SoundDevice = c.device;
    Init();
    music::StartOutput();
    EXPECT_EQ(music::OutputRate, c.rate);
    EXPECT_EQ(music::BlockLength, c.block);
    EXPECT_EQ(m_->sound_blaster->time_constant(), c.time_constant);
    EXPECT_EQ(m_->sound_blaster->rate_hz(), c.rate);
    EXPECT_TRUE(m_->dma->auto_initialise());
    // The first byte has gone to the DSP at once.
    EXPECT_EQ(m_->dma->physical_address(), music::DmaBufferAddress + 1);
    m_->Out(0x0C, 0);
    uint16_t count = uint16_t(m_->In(0x03) | m_->In(0x03) << 8);
    EXPECT_EQ(count, 3 * c.block - 2);
    EXPECT_EQ(music::WritePosition, 2 * c.block);  // blocks 0 and 1 mixed
    EXPECT_TRUE(music::SequencerPaused);
    for (const auto& ch : music::Channels) EXPECT_EQ(ch.Step, 0x2000);
  }
}

TEST_F(OutputTest, ProgrammingOrder) {
  Make();
  Init();
  music::StartOutput();
  uint32_t address = music::DmaBufferAddress;
  auto lines = CloseTrace();
  std::vector<std::string> outs;
  for (const auto& l : lines)
    if (l.rfind("out ", 0) == 0 || l.rfind("dos setvect", 0) == 0 || l.rfind("dos getvect", 0) == 0) outs.push_back(l);
  auto hex = [](uint32_t v) { return machine::Hex(v, 2); };
  const std::vector<std::string> expected = {
      "out 226 01", "out 226 00", "out 22c d1",  // reset, speaker on
      "out 22c 40", "out 22c c3",                // time constant
      "dos getvect 0f", "dos setvect 0f",
      "out 021 28",                              // power-on mask B8h with line 7 cleared
      // DmaStart: mask, flip-flop, mode, address, page, count, unmask, then the DSP.
      "out 00a 05", "out 00c 05", "out 00b 59",
      "out 002 " + hex(address & 0xFF), "out 002 " + hex(address >> 8 & 0xFF), "out 083 " + hex(address >> 16),
      "out 003 d7", "out 003 03",  // 984 - 1
      "out 00a 01",
      "out 22c 14", "out 22c 47", "out 22c 01",  // 328 - 1
  };
  EXPECT_EQ(outs, expected);
}

TEST_F(OutputTest, RingNeverCrossesA64KBoundaryWhereverTheHeapStands) {
  Make();
  const uint32_t size = 3 * 328 + 100;
  hw::FarPointer mark = hw::HeapMark();
  // Every heap position over one 64 KB period, with and without a free
  // area below the probe.
  for (uint32_t filler = 8; filler <= 0x10000 + 64; filler += 8) {
    for (bool hole : {false, true}) {
      hw::HeapRelease(mark);
      frame::GetMem(filler);
      if (hole) {
        hw::FarPointer h = frame::GetMem(size + 256);
        frame::GetMem(64);
        frame::FreeMem(h, size + 256);
      }
      uint32_t at = hw::PhysicalAddress(music::PlaceDmaBuffer(size));
      ASSERT_FALSE(music::CrossesDmaPage(at, size)) << filler << " " << hole << " at " << std::hex << at;
    }
  }
}

TEST_F(OutputTest, OneInterruptPerBlockAndNoBlockMissedOrRepeated) {
  Make();
  Init();
  music::StartOutput();
  m_->Delay(1000);
  auto& sb = *m_->sound_blaster;
  // 328 bytes at 61 us: one block every 20.008 ms, 49 of them in a second.
  EXPECT_EQ(sb.blocks_finished(), 49u);
  // Each block starts a few port accesses after the last one ended.
  const size_t played = sb.TakeOutput().size();
  EXPECT_GT(played, 49u * 328);
  EXPECT_LE(played, 50u * 328);
  EXPECT_EQ(music::WritePosition, (2 + 49) % 3 * 328);
}

TEST_F(OutputTest, SoundExitLeavesTheCardHaltedUnhookedAndMasked) {
  Make();
  Init();
  auto saved = m_->vector(0x0F);
  music::StartOutput();
  m_->Delay(100);
  EXPECT_EQ(SoundEndChecks().size(), 4u);  // vector, line, DMA, card: each check can fail
  frame::RunCleanupChain();
  EXPECT_TRUE(SoundEndChecks().empty());
  EXPECT_EQ(m_->vector(0x0F), saved);
  EXPECT_EQ(music::OutputRate, 0);
  for (const auto& ch : music::Channels) EXPECT_TRUE(ch.Muted);
  // A second StopMusic (the clean-up after the menu's own) does nothing.
  auto accesses_before = m_->now_ns();
  music::StopMusic();
  EXPECT_EQ(m_->now_ns(), accesses_before);
}

TEST_F(OutputTest, NoCardOrAnUnreachableLineLeavesTheProgramSilentAndRunning) {
  struct Case {
    const char* what;
    bool card;
    uint8_t irq;
    uint16_t port = 0x220;
  } cases[] = {{"no card", false, 7},
               {"line 0, the timer's", true, 0},
               {"line 1, the keyboard's", true, 1},
               {"line 9", true, 9},
               {"line 15", true, 15},
               // The card at 220h answers; the program's ports are elsewhere.
               {"reset port 40h, the timer's", true, 7, 0x3A},
               {"write port 20h, the interrupt controller's", true, 7, 0x14},
               {"ports over the keyboard controller", true, 7, 0x58},
               {"ports over the VGA's DAC", true, 7, 0x3C0},
               {"ports past FFFFh", true, 7, 0xFFF2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machine::Options options;
    options.sound_blaster = c.card;
    Make(options);
    settings::ConfigRecord.SbIrq = c.irq;
    settings::ConfigRecord.SbPort = c.port;
    Init();
    const uint32_t divisor_before = m_->pit.divisor();
    std::array<hw::InterruptHandler, 256> vectors;
    for (int v = 0; v < 256; ++v) vectors[size_t(v)] = m_->vector(uint8_t(v));
    const uint8_t mask = m_->pic.imr();
    const uint64_t t0 = m_->now_ns();
    music::StartOutput();
    EXPECT_EQ(music::OutputRate, 0);
    EXPECT_LT(m_->now_ns() - t0, 100'000'000u);  // bounded: well under 0.1 s
    for (int v = 0; v < 256; ++v) EXPECT_EQ(m_->vector(uint8_t(v)), vectors[size_t(v)]) << v;
    EXPECT_EQ(m_->pic.imr(), mask);
    EXPECT_EQ(m_->pit.divisor(), divisor_before);
    EXPECT_TRUE(m_->dma->channel1_masked());
    frame::RunCleanupChain();
    EXPECT_TRUE(SoundEndChecks().empty());
    // Not one access to a port of the card's sixteen.
    if (c.port == 0x220) continue;
    for (const auto& line : CloseTrace()) {
      if (line.rfind("in ", 0) != 0 && line.rfind("out ", 0) != 0) continue;
      const unsigned long port = std::stoul(line.substr(line.find(' ') + 1), nullptr, 16);
      EXPECT_FALSE(port >= c.port && port < c.port + 16u) << line;
    }
  }
}

TEST_F(OutputTest, OtherDevicesTouchNothing) {
  for (uint8_t device : {0, 1, 4, 255}) {
    Make();
    settings::ConfigRecord.SoundDevice = device;
    Init();
    music::StartOutput();
    music::StartMusic(0x1234);
    music::StopMusic();
    frame::RunCleanupChain();
    auto lines = CloseTrace();
    for (const auto& l : lines) EXPECT_NE(l.rfind("out ", 0), 0u) << int(device) << ": " << l;
  }
}

}  // namespace

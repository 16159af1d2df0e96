// The DMA controller and the Sound Blaster DSP at port level.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/support.h"

namespace {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { m_ = test::FreshMachine(dir_.path()); }
  void ProgramDma(uint32_t physical, uint16_t length, uint8_t mode) {
    m_->Out(0x0A, 0x05);
    m_->Out(0x0C, 0x00);
    m_->Out(0x0B, mode);
    m_->Out(0x02, uint8_t(physical));
    m_->Out(0x02, uint8_t(physical >> 8));
    m_->Out(0x83, uint8_t(physical >> 16));
    m_->Out(0x03, uint8_t(length - 1));
    m_->Out(0x03, uint8_t((length - 1) >> 8));
    m_->Out(0x0A, 0x01);
  }
  void Dsp(uint8_t value) {
    while (m_->In(0x22C) & 0x80) {
    }
    m_->Out(0x22C, value);
  }
  void ResetDsp() {
    m_->Out(0x226, 1);
    m_->Out(0x226, 0);
    for (int i = 0; i < 500 && !(m_->In(0x22E) & 0x80); ++i) {
    }
  }
  std::vector<uint8_t> Pull(int bytes) {
    std::vector<uint8_t> out;
    machine::Dma& dma = *m_->dma;
    for (int i = 0; i < bytes; ++i) {
      uint8_t b;
      if (!dma.TransferToDevice(b)) break;
      out.push_back(b);
    }
    return out;
  }
  test::ScratchDir dir_;
  std::unique_ptr<machine::Machine> m_;
};

TEST_F(DeviceTest, DmaCountsAutoInitialisesAndWrapsInsideItsPage) {
  uint8_t* mem = m_->memory();
  for (int i = 0; i < 16; ++i) mem[0x2FFF8 + i] = uint8_t(i);
  EXPECT_TRUE(m_->dma->channel1_masked());  // masked from power-on

  // 59h: single, increment, auto-initialise, read. N - 1 gives N bytes,
  // then the registers reload and it goes on.
  ProgramDma(0x2FFF8, 4, 0x59);
  EXPECT_EQ(Pull(10), (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
  EXPECT_FALSE(m_->dma->channel1_masked());

  // 49h: played once; at terminal count the channel masks itself.
  ProgramDma(0x2FFF8, 4, 0x49);
  EXPECT_EQ(Pull(10), (std::vector<uint8_t>{0, 1, 2, 3}));
  EXPECT_TRUE(m_->dma->channel1_masked());
  EXPECT_EQ(m_->In(0x08) & 0x02, 0x02);  // terminal count, cleared by the read
  EXPECT_EQ(m_->In(0x08) & 0x02, 0x00);

  // The page never carries: past FFFFh the address wraps to 0000h of page 2.
  mem[0x20000] = 0xAB;
  ProgramDma(0x2FFFE, 3, 0x49);
  EXPECT_EQ(Pull(3), (std::vector<uint8_t>{6, 7, 0xAB}));

  // A write-to-memory mode (45h) moves nothing to the device.
  ProgramDma(0x2FFF8, 4, 0x45);
  EXPECT_TRUE(Pull(1).empty());
}

TEST_F(DeviceTest, DmaSpansMoveWhatSingleTransfersMove) {
  // The Sound Blaster pulls every byte due at once as one span; a span must
  // leave the same bytes and the same registers as that many single
  // transfers, across the page wrap, terminal count, auto-initialisation
  // and the decrementing mode.
  uint8_t* mem = m_->memory();
  for (uint32_t i = 0; i < 0x20000; ++i) mem[0x20000 + i] = uint8_t(i * 7 + (i >> 8));
  struct Case {
    uint32_t physical;
    uint16_t length;
    uint8_t mode;
  } cases[] = {
      {0x2FFF0, 40, 0x59},   // auto-initialise across the wrap
      {0x2FFF0, 40, 0x49},   // once, masks itself at terminal count
      {0x20010, 40, 0x79},   // decrementing across the wrap, auto-initialise
      {0x20010, 9, 0x69},    // decrementing, once
      {0x21000, 1, 0x59},    // a one-byte block
  };
  for (const auto& c : cases) {
    for (size_t span : {size_t(1), size_t(3), size_t(17), size_t(200)}) {
      ProgramDma(c.physical, c.length, c.mode);
      std::vector<uint8_t> one = Pull(200);
      uint16_t address = m_->dma->current_address(), count = m_->dma->current_count();
      bool masked = m_->dma->channel1_masked();

      ProgramDma(c.physical, c.length, c.mode);
      std::vector<uint8_t> spans;
      for (;;) {
        uint8_t buffer[200];
        size_t want = std::min(span, 200 - spans.size());
        size_t got = m_->dma->TransferToDevice(buffer, want);
        spans.insert(spans.end(), buffer, buffer + got);
        if (got < want || spans.size() == 200) break;
      }
      SCOPED_TRACE(testing::Message() << std::hex << c.physical << " mode " << int(c.mode) << " span " << span);
      EXPECT_EQ(spans, one);
      EXPECT_EQ(m_->dma->current_address(), address);
      EXPECT_EQ(m_->dma->current_count(), count);
      EXPECT_EQ(m_->dma->channel1_masked(), masked);
    }
  }
}

TEST_F(DeviceTest, DmaFlipFlopAndReadBack) {
  ProgramDma(0x31234, 0x200, 0x59);
  m_->Out(0x0C, 0);
  EXPECT_EQ(m_->In(0x02), 0x34);
  EXPECT_EQ(m_->In(0x02), 0x12);
  EXPECT_EQ(m_->In(0x03), 0xFF);
  EXPECT_EQ(m_->In(0x03), 0x01);
  Pull(3);
  m_->Out(0x0C, 0);
  EXPECT_EQ(m_->In(0x02), 0x37);
  // An odd number of writes without clearing the flip-flop shifts the bytes.
  m_->Out(0x02, 0x11);
  m_->Out(0x0C, 0);
  m_->Out(0x02, 0x22);
  m_->Out(0x02, 0x33);
  m_->Out(0x0C, 0);
  EXPECT_EQ(m_->In(0x02), 0x22);
  EXPECT_EQ(m_->In(0x02), 0x33);
}

TEST_F(DeviceTest, DspResetHandshakeAndVersion) {
  m_->Out(0x226, 1);
  m_->Out(0x226, 0);  // a pulse of one access is enough
  EXPECT_EQ(m_->In(0x22C) & 0x80, 0x80);  // busy while it comes out of reset
  int polls = 0;
  while (m_->In(0x22A) != 0xAA) ASSERT_LT(++polls, 200);
  EXPECT_EQ(m_->In(0x22C) & 0x80, 0);
  EXPECT_EQ(m_->In(0x22A), 0xAA);  // nothing new: the last byte again
  Dsp(0xE1);
  EXPECT_EQ(m_->In(0x22E) & 0x80, 0x80);
  EXPECT_EQ(m_->In(0x22A), 2);
  EXPECT_EQ(m_->In(0x22A), 1);
  EXPECT_EQ(m_->In(0x22E) & 0x80, 0);
}

TEST_F(DeviceTest, SingleCycleOutputTakesExactlyItsBytesAtTheRateThenOneInterrupt) {
  uint8_t* mem = m_->memory();
  for (int i = 0; i < 300; ++i) mem[0x40000 + i] = uint8_t(i);
  ResetDsp();
  m_->Out(0x21, uint8_t(m_->pic.imr() | 0x80));  // line 7 masked: the request only waits in IRR
  Dsp(0xD1);
  Dsp(0x40);
  Dsp(0xC3);  // 61 us a byte
  ProgramDma(0x40000, 300, 0x59);
  Dsp(0x14);
  Dsp(99);
  Dsp(0);  // 100 bytes
  const uint64_t start = m_->now_ns() - 1000;  // the block began with the last write
  auto& sb = *m_->sound_blaster;
  EXPECT_EQ(sb.rate_hz(), 16393u);
  m_->AdvanceTo(start + 99 * 61000 - 1000);
  EXPECT_EQ(sb.TakeOutput().size(), 99u);  // byte k is due k periods after the start
  EXPECT_FALSE(sb.irq_pending());
  m_->AdvanceTo(start + 100 * 61000);
  EXPECT_TRUE(sb.irq_pending());
  EXPECT_EQ(m_->pic.irr() & 0x80, 0x80);
  m_->AdvanceTo(start + 300 * 61000);
  auto rest = sb.TakeOutput();
  ASSERT_EQ(rest.size(), 1u);  // the block is over: nothing more without a new 14h
  EXPECT_EQ(rest[0], 99);
  EXPECT_EQ(sb.blocks_finished(), 1u);
  m_->In(0x22E);  // acknowledge
  EXPECT_FALSE(sb.irq_pending());

  // Speaker off: the bytes still move, and play as silence.
  Dsp(0xD3);
  Dsp(0x14);
  Dsp(1);
  Dsp(0);
  m_->Delay(1);
  EXPECT_EQ(sb.TakeOutput(), (std::vector<uint8_t>{0x80, 0x80}));
  EXPECT_EQ(m_->dma->current_address(), 102);
}

TEST_F(DeviceTest, HaltAndMaskedDmaStopTheOutputWithoutAnInterrupt) {
  uint8_t* mem = m_->memory();
  for (int i = 0; i < 64; ++i) mem[0x40000 + i] = uint8_t(i);
  ResetDsp();
  Dsp(0xD1);
  Dsp(0x40);
  Dsp(0x83);  // 125 us a byte
  ProgramDma(0x40000, 64, 0x59);
  Dsp(0x14);
  Dsp(19);
  Dsp(0);
  auto& sb = *m_->sound_blaster;
  m_->Delay(1);  // bytes 0..8, the last due at exactly 1 ms
  Dsp(0xD0);
  m_->Delay(10);
  EXPECT_FALSE(sb.dma_output_running());
  EXPECT_FALSE(sb.irq_pending());
  EXPECT_EQ(sb.TakeOutput().size(), 9u);
  Dsp(0xD4);  // continue: byte 9 goes at once
  m_->Out(0x0A, 0x05);  // then the channel is masked: the DSP waits
  m_->Delay(10);
  EXPECT_TRUE(sb.dma_output_running());
  EXPECT_FALSE(sb.irq_pending());
  m_->Out(0x0A, 0x01);
  m_->Delay(10);
  EXPECT_TRUE(sb.irq_pending());
  EXPECT_EQ(sb.TakeOutput(), (std::vector<uint8_t>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST(NoCard, EverythingReadsFF) {
  test::ScratchDir dir;
  machine::Options options;
  options.sound_blaster = false;
  auto m = test::FreshMachine(dir.path(), {}, options);
  EXPECT_EQ(m->sound_blaster, nullptr);
  m->Out(0x226, 1);
  m->Out(0x226, 0);
  for (uint16_t port : {0x226, 0x22A, 0x22C, 0x22E}) EXPECT_EQ(m->In(port), 0xFF);
}

}  // namespace

// Sound Blaster DSP (8-bit DMA output only) at base port B; its ports and
// commands are in hardware/sound_blaster.h. The read data port gives the
// last byte again when nothing new is waiting.
//
// Commands: 10h direct sample, 14h 8-bit single-cycle DMA output of
// (LSB, MSB) + 1 bytes, 40h time constant, D0h halt DMA, D4h continue DMA,
// D1h/D3h speaker on/off, E1h version (2.01), F2h raise the interrupt.
// Anything else is taken without effect.
//
// Output takes one byte from DMA channel 1 every (256 - TC) us, the first
// at once. Bytes are pulled lazily (at the block's end and at every access
// to the card or the DMA controller), each at its own due time, so the
// output is the same as if every byte had been fetched on time. At the end
// of a block the interrupt line goes high and stays high until B+Eh is read.
// A masked DMA channel makes the DSP wait with no output and no interrupt.
// The bytes played go into the output stream that the hosts drain; with the
// speaker off they are played as silence (80h).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "hardware/sound_blaster.h"
#include "machine/device.h"
#include "machine/scheduler.h"

namespace machine {

class Dma;
class Pic;

class SoundBlaster : public Device {
 public:
  static constexpr uint16_t kResetPort = hw::kDspReset;
  static constexpr uint16_t kReadDataPort = hw::kDspReadData;
  static constexpr uint16_t kWritePort = hw::kDspWrite;
  static constexpr uint16_t kReadStatusPort = hw::kDspReadStatus;
  // From the end of the reset pulse until AAh is waiting.
  static constexpr uint64_t kResetDelayNs = 50000;

  SoundBlaster(Scheduler& scheduler, Pic& pic, Dma& dma, uint16_t base, uint8_t irq);
  ~SoundBlaster();
  SoundBlaster(const SoundBlaster&) = delete;
  SoundBlaster& operator=(const SoundBlaster&) = delete;

  // Its sixteen ports from the base, and its line; the program puts its
  // own routine in the line's vector.
  Attachment attachment() const override;
  uint16_t base() const { return base_; }
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  // The program must have halted the output.
  void EndCheck(std::vector<std::string>& lines) const override;

  // Brings the output up to now. The machine calls it before a host reads
  // the stream; every port access of the card or the DMA does it too.
  void CatchUp();

  // True while a DMA block is under way (neither finished nor halted).
  bool dma_output_running() const { return block_remaining_ > 0 && !halted_; }
  bool speaker_on() const { return speaker_on_; }
  uint8_t time_constant() const { return time_constant_; }
  // The sample period the time constant gives, exactly, and its rate in
  // whole hertz (1000000 div (256 - TC)).
  uint64_t sample_period_ns() const { return uint64_t(256 - time_constant_) * 1000; }
  uint32_t rate_hz() const { return 1000000u / uint32_t(256 - time_constant_); }
  bool irq_pending() const { return irq_high_; }
  uint64_t blocks_finished() const { return blocks_finished_; }

  // The output stream: the bytes played since the last take, in order.
  std::vector<uint8_t> TakeOutput();
  size_t output_pending() const { return output_.size(); }
  // A host that has no use for the stream turns keeping off: the bytes are
  // still played (and counted) but dropped at once, so a long run holds no
  // sound in memory.
  void KeepOutput(bool keep);
  // A host that writes the stream as it plays: whenever the kept bytes reach
  // kOutputChunk they go to the sink, so the buffer stays under a chunk and
  // a span; TakeOutput gives what has not gone yet.
  static constexpr size_t kOutputChunk = 16384;
  void SetOutputSink(std::function<void(std::span<const uint8_t>)> sink) { output_sink_ = std::move(sink); }
  uint64_t bytes_played() const { return bytes_played_; }

 private:
  void StartReset();
  void EndReset();
  void Command(uint8_t value);
  void StartBlock(uint32_t length);
  void ScheduleBlockEnd();
  void BlockEnd();
  void Resume();
  void RaiseIrq();
  void PullDueBytes(uint64_t until_ns);
  void Play(uint8_t byte);
  void PassOutputOn();

  Scheduler& scheduler_;
  Pic& pic_;
  Dma& dma_;
  uint16_t base_;
  uint8_t irq_;

  bool in_reset_ = false;
  bool reset_ready_pending_ = false;
  EventId reset_event_ = 0;
  std::deque<uint8_t> read_queue_;
  uint8_t last_read_ = 0xFF;

  uint8_t command_ = 0;  // the command whose arguments are being taken
  uint8_t args_needed_ = 0;
  uint8_t args_[2] = {0, 0};
  uint8_t args_taken_ = 0;

  uint8_t time_constant_ = 0x83;  // 8000 Hz until set
  bool speaker_on_ = false;
  bool halted_ = false;
  bool stalled_ = false;         // waiting on a masked DMA channel
  uint32_t block_remaining_ = 0; // bytes of the block still to play
  uint64_t next_byte_ns_ = 0;    // due time of the next byte
  EventId block_event_ = 0;
  bool irq_high_ = false;
  uint64_t blocks_finished_ = 0;

  std::vector<uint8_t> output_;
  bool keep_output_ = true;
  std::function<void(std::span<const uint8_t>)> output_sink_;
  uint64_t bytes_played_ = 0;
};

}  // namespace machine

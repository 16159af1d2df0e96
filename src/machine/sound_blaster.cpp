#include "machine/sound_blaster.h"

#include <algorithm>

#include "machine/dma.h"
#include "machine/pic.h"

namespace machine {

namespace {
constexpr uint8_t kReady = hw::kDspReady;
constexpr uint8_t kSilence = 0x80;
// The version an SB 2.0 reports.
constexpr uint8_t kVersionMajor = 2;
constexpr uint8_t kVersionMinor = 1;
}  // namespace

SoundBlaster::SoundBlaster(Scheduler& scheduler, Pic& pic, Dma& dma, uint16_t base, uint8_t irq)
    : scheduler_(scheduler), pic_(pic), dma_(dma), base_(base), irq_(irq) {
  dma_.on_unmask = [this] { Resume(); };
  dma_.before_access = [this] { CatchUp(); };
}

SoundBlaster::~SoundBlaster() {
  dma_.on_unmask = nullptr;
  dma_.before_access = nullptr;
}

Attachment SoundBlaster::attachment() const {
  Attachment a;
  a.first = base_;
  a.last = uint16_t(base_ + hw::kSoundBlasterPorts - 1);
  a.own_ports = true;
  a.irq = irq_;
  return a;
}

void SoundBlaster::EndCheck(std::vector<std::string>& lines) const {
  if (dma_output_running()) lines.push_back("Sound Blaster DMA output not halted");
}

uint8_t SoundBlaster::In(uint16_t port) {
  CatchUp();
  switch (uint16_t(port - base_)) {
    case kReadDataPort:
      if (!read_queue_.empty()) {
        last_read_ = read_queue_.front();
        read_queue_.pop_front();
      }
      return last_read_;
    case kWritePort:
      // Busy while the DSP is still coming out of reset.
      return in_reset_ || reset_ready_pending_ ? 0xFF : uint8_t(~hw::kDspBusy);
    case kReadStatusPort:
      if (irq_high_) {
        irq_high_ = false;
        if (irq_ < 8) pic_.LowerLine(irq_);
      }
      return read_queue_.empty() ? uint8_t(~hw::kDspDataWaiting) : 0xFF;
    default:
      return 0xFF;  // mixer and FM are not modelled
  }
}

void SoundBlaster::Out(uint16_t port, uint8_t value) {
  CatchUp();
  switch (uint16_t(port - base_)) {
    case kResetPort:
      if (value & 1) {
        StartReset();
      } else if (in_reset_) {
        in_reset_ = false;
        reset_ready_pending_ = true;
        reset_event_ = scheduler_.Schedule(scheduler_.now_ns() + kResetDelayNs, "dsp reset", [this] { EndReset(); });
      }
      break;
    case kWritePort:
      if (in_reset_ || reset_ready_pending_) break;  // a busy DSP drops the byte
      if (args_needed_ > 0) {
        args_[args_taken_++] = value;
        if (args_taken_ == args_needed_) {
          args_needed_ = 0;
          Command(command_);
        }
        break;
      }
      command_ = value;
      args_taken_ = 0;
      switch (value) {
        case hw::kDspDirectOutput:
        case hw::kDspTimeConstant:
          args_needed_ = 1;
          break;
        case hw::kDspDmaOutput8:
          args_needed_ = 2;
          break;
        default:
          Command(value);
          break;
      }
      break;
    default:
      break;
  }
}

void SoundBlaster::StartReset() {
  in_reset_ = true;
  reset_ready_pending_ = false;
  if (reset_event_) scheduler_.Cancel(reset_event_);
  reset_event_ = 0;
  if (block_event_) scheduler_.Cancel(block_event_);
  block_event_ = 0;
  block_remaining_ = 0;
  halted_ = false;
  stalled_ = false;
  speaker_on_ = false;
  args_needed_ = 0;
  read_queue_.clear();
  if (irq_high_) {
    irq_high_ = false;
    if (irq_ < 8) pic_.LowerLine(irq_);
  }
}

void SoundBlaster::EndReset() {
  reset_event_ = 0;
  reset_ready_pending_ = false;
  read_queue_.push_back(kReady);
}

void SoundBlaster::Command(uint8_t value) {
  switch (value) {
    case hw::kDspDirectOutput:
      Play(speaker_on_ ? args_[0] : kSilence);
      break;
    case hw::kDspDmaOutput8:
      StartBlock(uint32_t(args_[0] | args_[1] << 8) + 1);
      break;
    case hw::kDspTimeConstant:
      time_constant_ = args_[0];
      break;
    case hw::kDspHalt:
      if (block_remaining_ > 0 && !halted_) {
        halted_ = true;
        if (block_event_) scheduler_.Cancel(block_event_);
        block_event_ = 0;
      }
      break;
    case hw::kDspContinue:
      if (block_remaining_ > 0 && halted_) {
        halted_ = false;
        next_byte_ns_ = scheduler_.now_ns();
        ScheduleBlockEnd();
      }
      break;
    case hw::kDspSpeakerOn:
      speaker_on_ = true;
      break;
    case hw::kDspSpeakerOff:
      speaker_on_ = false;
      break;
    case hw::kDspVersion:
      read_queue_.push_back(kVersionMajor);
      read_queue_.push_back(kVersionMinor);
      break;
    case hw::kDspRaiseInterrupt:
      RaiseIrq();
      break;
    default:
      break;
  }
}

void SoundBlaster::StartBlock(uint32_t length) {
  if (block_event_) scheduler_.Cancel(block_event_);
  block_event_ = 0;
  block_remaining_ = length;
  halted_ = false;
  stalled_ = false;
  next_byte_ns_ = scheduler_.now_ns();
  CatchUp();
  if (block_remaining_ > 0 && !stalled_) ScheduleBlockEnd();
}

void SoundBlaster::ScheduleBlockEnd() {
  // The last byte is due (remaining - 1) periods from the next one; the
  // block ends one period after it, when that byte has been played.
  uint64_t end = next_byte_ns_ + uint64_t(block_remaining_) * sample_period_ns();
  block_event_ = scheduler_.Schedule(end, "dsp block end", [this] { BlockEnd(); });
}

void SoundBlaster::BlockEnd() {
  block_event_ = 0;
  PullDueBytes(scheduler_.now_ns());
  if (block_remaining_ == 0) {
    ++blocks_finished_;
    RaiseIrq();
  } else if (!stalled_) {
    ScheduleBlockEnd();
  }
}

void SoundBlaster::Resume() {
  if (!stalled_) return;
  stalled_ = false;
  next_byte_ns_ = scheduler_.now_ns();
  if (block_event_) scheduler_.Cancel(block_event_);
  block_event_ = 0;
  PullDueBytes(next_byte_ns_);
  if (block_remaining_ > 0 && !stalled_) ScheduleBlockEnd();
}

void SoundBlaster::RaiseIrq() {
  if (irq_high_) return;  // the line is still high: no new edge
  irq_high_ = true;
  // Lines 8..15 belong to a second controller the machine does not have.
  if (irq_ < 8) pic_.RaiseLine(irq_);
}

void SoundBlaster::CatchUp() { PullDueBytes(scheduler_.now_ns()); }

void SoundBlaster::PullDueBytes(uint64_t until_ns) {
  if (halted_ || stalled_ || block_remaining_ == 0 || next_byte_ns_ > until_ns) return;
  // Every byte due by until_ns, in one span: the bytes and the DMA state
  // are the same as if each had been fetched at its own due time, since
  // nothing else touches the channel in between.
  const uint64_t period = sample_period_ns();
  const uint64_t due = std::min<uint64_t>(block_remaining_, (until_ns - next_byte_ns_) / period + 1);
  const size_t start = output_.size();
  output_.resize(start + due);
  const size_t moved = dma_.TransferToDevice(output_.data() + start, due);
  if (!speaker_on_) std::fill(output_.begin() + ptrdiff_t(start), output_.begin() + ptrdiff_t(start + moved), kSilence);
  block_remaining_ -= uint32_t(moved);
  next_byte_ns_ += moved * period;
  if (moved < due) {
    // The channel is masked (it may have masked itself at terminal count):
    // the DSP waits for it with the next byte due.
    output_.resize(start + moved);
    stalled_ = true;
    if (block_event_) scheduler_.Cancel(block_event_);
    block_event_ = 0;
  }
  bytes_played_ += moved;
  // A host without use for the stream drops it as it plays: the buffer
  // never holds more than one span.
  if (!keep_output_) output_.clear();
  PassOutputOn();
}

void SoundBlaster::PassOutputOn() {
  if (!output_sink_ || output_.size() < kOutputChunk) return;
  output_sink_(output_);
  output_.clear();
}

void SoundBlaster::Play(uint8_t byte) {
  ++bytes_played_;
  if (keep_output_) output_.push_back(byte);
  PassOutputOn();
}

void SoundBlaster::KeepOutput(bool keep) {
  CatchUp();
  keep_output_ = keep;
  if (!keep) std::vector<uint8_t>().swap(output_);
}

std::vector<uint8_t> SoundBlaster::TakeOutput() {
  CatchUp();
  std::vector<uint8_t> out;
  out.swap(output_);
  return out;
}

}  // namespace machine

#include "machine/pit.h"

#include "hardware/pic.h"
#include "hardware/pit.h"
#include "machine/bios.h"
#include "machine/pic.h"

namespace machine {

Attachment Pit::attachment() const {
  return {.family = hw::DeviceFamily::Timer, .irq = hw::kTimerIrq, .routine = bios::TimerInterrupt};
}

void Pit::EndCheck(std::vector<std::string>& lines) const {
  if (mode() != 2 || divisor_register() != 0xFFFF)
    lines.push_back("timer channel 0 in mode " + std::to_string(mode()) + " with divisor " +
                    std::to_string(divisor()) + ", not mode 2 with divisor 65535");
}

Pit::Pit(Scheduler& scheduler, Pic& pic) : scheduler_(scheduler), pic_(pic) {
  Start(0);  // power-on: mode 3, divisor 65536
}

void Pit::Start(uint64_t at_ns) {
  if (next_event_) scheduler_.Cancel(next_event_);
  next_event_ = 0;
  epoch_ns_ = at_ns;
  index_ = 0;
  // Modes 1 and 5 wait for a rising edge on the gate, which counter 0 (its
  // gate tied high) never sees.
  running_ = mode_ != 1 && mode_ != 5;
  if (running_) ScheduleNext();
}

void Pit::ScheduleNext() {
  uint64_t due = epoch_ns_ + (index_ + 1) * divisor() * kClockNumerator / kClockDenominator;
  next_due_ns_ = due;
  next_event_ = scheduler_.Schedule(due, "pit tick", [this] { Tick(); });
}

void Pit::Tick() {
  next_event_ = 0;
  ++index_;
  ++ticks_total_;
  if (mode_ == 0 || mode_ == 4) {
    // One-shot modes: a single edge at the terminal count, then the output
    // stays where it is until the next count is written.
    running_ = false;
    pending_reload_ = false;
    pic_.Pulse(hw::kTimerIrq);
    return;
  }
  uint64_t now = epoch_ns_ + index_ * divisor() * kClockNumerator / kClockDenominator;
  if (pending_reload_) {
    // A count written without a control word takes effect at the end of the
    // period in progress.
    divisor_ = pending_divisor_;
    pending_reload_ = false;
    epoch_ns_ = now;
    index_ = 0;
  }
  ScheduleNext();
  pic_.Pulse(hw::kTimerIrq);
}

uint16_t Pit::CurrentCount() const {
  if (!running_) return divisor_;
  uint64_t clocks_ns = (scheduler_.now_ns() - epoch_ns_) * kClockDenominator;
  uint64_t clocks = clocks_ns / kClockNumerator;
  uint64_t n = divisor();
  uint64_t into = clocks % n;
  if (mode_ == 3) {
    // The square wave counts down by two through each half of the period:
    // the high half is ceil(N/2) clocks, the low half floor(N/2).
    uint64_t even = n & ~uint64_t(1);
    uint64_t high = (n + 1) / 2;
    uint64_t step = into < high ? into : into - high;
    return uint16_t(even - 2 * step);
  }
  return uint16_t(n - into);
}

uint8_t Pit::In(uint16_t port) {
  if (port != hw::kTimerCounter0) return 0xFF;
  uint16_t value = latched_ ? latch_ : CurrentCount();
  uint8_t result;
  if (access_ == 1) {
    result = value & 0xFF;
    latched_ = false;
  } else if (access_ == 2) {
    result = value >> 8;
    latched_ = false;
  } else {
    result = latch_low_next_ ? (value & 0xFF) : (value >> 8);
    if (!latch_low_next_) latched_ = false;
    latch_low_next_ = !latch_low_next_;
  }
  return result;
}

void Pit::Out(uint16_t port, uint8_t value) {
  if (port == hw::kTimerControl) {
    if ((value >> 6) != 0) return;  // only counter 0 is modelled
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch
      latch_ = CurrentCount();
      latched_ = true;
      latch_low_next_ = true;
      return;
    }
    access_ = access;
    uint8_t mode = (value >> 1) & 7;
    if (mode >= 6) mode -= 4;  // 110b/111b are modes 2 and 3
    mode_ = mode;
    low_byte_next_ = true;
    latch_low_next_ = true;
    // A control word stops the counter until its count is written.
    running_ = false;
    pending_reload_ = false;
    if (next_event_) {
      scheduler_.Cancel(next_event_);
      next_event_ = 0;
    }
    return;
  }
  if (port != hw::kTimerCounter0) return;
  uint16_t count;
  if (access_ == 1) {
    count = value;
  } else if (access_ == 2) {
    count = uint16_t(value << 8);
  } else if (low_byte_next_) {
    written_low_ = value;
    low_byte_next_ = false;
    return;
  } else {
    count = uint16_t(written_low_ | (value << 8));
    low_byte_next_ = true;
  }
  if (!running_ || mode_ == 0 || mode_ == 4) {
    // A stopped counter, or a one-shot mode, starts over with the new count.
    divisor_ = count;
    Start(scheduler_.now_ns());
  } else {
    pending_divisor_ = count;
    pending_reload_ = true;
  }
}

}  // namespace machine

// 8253/8254 programmable interval timer, counter 0 (IRQ 0); its ports and
// control word are in hardware/pit.h.
//
// Input clock 105/88 MHz (1 193 181.8 Hz). Divisor 0 means 65536. In modes 2
// and 3 the output rises once per N clocks and raises IRQ 0. The n-th rise
// after a (re)start lies at floor(n * N * 88000 / 105) ns, worked out in
// integers so that no error accumulates. A control word stops the counter
// until its count is written; a count written without one takes effect at
// the end of the period in progress. Modes 0 and 4 raise one IRQ at the
// terminal count; modes 1 and 5 wait for a gate edge that counter 0 never
// gets. Reading the count in mode 3 shows it stepping by two through each
// half of the period.
#pragma once
#include <cstdint>
#include <optional>

#include "machine/device.h"
#include "machine/scheduler.h"

namespace machine {

class Pic;

class Pit : public Device {
 public:
  static constexpr uint64_t kClockNumerator = 88000;  // ns per clock = 88000 / 105
  static constexpr uint64_t kClockDenominator = 105;

  Pit(Scheduler& scheduler, Pic& pic);

  // The timer's ports and IRQ 0, with the BIOS's tick routine in its vector.
  Attachment attachment() const override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  // The program's restore: mode 2 with divisor 65535 (not power-on's 65536).
  void EndCheck(std::vector<std::string>& lines) const override;

  uint8_t mode() const { return mode_; }
  uint32_t divisor() const { return divisor_ == 0 ? 65536 : divisor_; }
  uint16_t divisor_register() const { return divisor_; }
  uint64_t ticks() const { return ticks_total_; }
  // When the next IRQ 0 edge is due; nothing while the counter is stopped.
  std::optional<uint64_t> next_tick_ns() const {
    if (!next_event_) return std::nullopt;
    return next_due_ns_;
  }
  // Period of the current divisor in ns, rounded down.
  uint64_t period_ns() const { return divisor() * kClockNumerator / kClockDenominator; }

 private:
  void Start(uint64_t at_ns);
  void ScheduleNext();
  void Tick();
  uint16_t CurrentCount() const;

  Scheduler& scheduler_;
  Pic& pic_;
  uint8_t mode_ = 3;
  uint8_t access_ = 3;     // 1 LSB, 2 MSB, 3 LSB then MSB
  uint16_t divisor_ = 0;   // 0 = 65536
  uint16_t pending_divisor_ = 0;
  bool pending_reload_ = false;  // a count written while running, taken at the period's end
  bool low_byte_next_ = true;
  uint8_t written_low_ = 0;
  bool running_ = false;
  uint64_t epoch_ns_ = 0;  // time of the last (re)start
  uint64_t index_ = 0;     // rises since the epoch
  EventId next_event_ = 0;
  uint64_t next_due_ns_ = 0;
  uint64_t ticks_total_ = 0;
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool latch_low_next_ = true;
};

}  // namespace machine

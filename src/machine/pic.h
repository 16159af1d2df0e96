// 8259A programmable interrupt controller, the master at ports 20h/21h.
//
//   20h W  ICW1 (bit 4 = 1), OCW2 (bit 3 = 0: 20h non-specific EOI,
//          60h+n specific EOI) or OCW3 (bit 3 = 1: 0Ah read IRR, 0Bh read ISR)
//   20h R  IRR or ISR, as the last OCW3 chose
//   21h    ICW2..4 right after ICW1, otherwise the mask register (bit n masks IRQ n)
//
// Fixed priority, IRQ 0 highest; IRQ n goes to vector 08h + n.
#pragma once
#include <cstdint>
#include <optional>

namespace machine {

class Pic {
 public:
  static constexpr uint8_t kPowerOnMask = 0xB8;  // COM ports, IRQ 5 and 7 masked

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // Line n goes high: a rising edge sets IRR bit n. A line that is already
  // high makes no new edge.
  void RaiseLine(int irq);
  void LowerLine(int irq);
  // An edge on line n (a device that pulses).
  void Pulse(int irq) {
    RaiseLine(irq);
    LowerLine(irq);
  }

  // The line the CPU would be given now: unmasked, requested and not blocked
  // by an in-service line of equal or higher priority.
  std::optional<int> Pending() const;
  // The CPU acknowledges the request: IRR bit cleared, ISR bit set.
  void Acknowledge(int irq);

  uint8_t irr() const { return irr_; }
  uint8_t isr() const { return isr_; }
  uint8_t imr() const { return imr_; }
  uint8_t vector_base() const { return vector_base_; }
  // How often the CPU has taken line n: a host waits on it for a device's
  // handler to have run since some moment.
  uint64_t taken(int irq) const { return taken_[irq]; }

 private:
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = kPowerOnMask;
  uint8_t lines_ = 0;
  uint8_t vector_base_ = 0x08;
  uint64_t taken_[8] = {};
  bool read_isr_ = false;
  int init_step_ = 0;  // ICWs still expected on port 21h
  bool expect_icw4_ = false;
};

}  // namespace machine

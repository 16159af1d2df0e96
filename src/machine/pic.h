// 8259A programmable interrupt controller, the master at ports 20h/21h
// (hardware/pic.h gives the ports and their bytes).
//
// Fixed priority, IRQ 0 highest; IRQ n goes to vector 08h + n.
#pragma once
#include <bit>
#include <cstdint>
#include <optional>

#include "hardware/pic.h"
#include "machine/device.h"

namespace machine {

class Pic : public Device {
 public:
  static constexpr uint8_t kPowerOnMask = hw::kPicPowerOnMask;

  Attachment attachment() const override { return {.family = hw::DeviceFamily::Pic}; }
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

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
  // The lowest line either in service or requested and unmasked decides:
  // in service, it blocks itself and every lower line.
  // Worked out whenever a register changes, as the CPU asks at every port
  // access.
  std::optional<int> Pending() const {
    if (pending_ < 0) return std::nullopt;
    return pending_;
  }
  static constexpr std::optional<int> PendingLine(uint8_t irr, uint8_t imr, uint8_t isr) {
    const uint8_t candidates = uint8_t((irr & ~imr) | isr);
    if (!candidates) return std::nullopt;
    const int n = std::countr_zero(candidates);
    if (isr & (1u << n)) return std::nullopt;
    return n;
  }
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
  void Write(uint16_t port, uint8_t value);
  void Reprioritise() {
    auto line = PendingLine(irr_, imr_, isr_);
    pending_ = int8_t(line ? *line : -1);
  }

  int8_t pending_ = -1;  // Pending(), -1 for none
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = kPowerOnMask;
  uint8_t lines_ = 0;
  uint8_t vector_base_ = hw::kPicVectorBase;
  uint64_t taken_[8] = {};
  bool read_isr_ = false;
  int init_step_ = 0;  // ICWs still expected on port 21h
  bool expect_icw4_ = false;
};

}  // namespace machine

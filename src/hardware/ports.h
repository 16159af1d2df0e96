// Port input and output. Every access is a contact point with the machine:
// it costs one ISA bus cycle (1 us of virtual time), and interrupts that
// became due meanwhile are delivered after it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace hw {

// The interrupt controller's ports, which every interrupt handler of the
// program talks to.
constexpr uint16_t kPicCommand = 0x20;  // 20h: end of interrupt
constexpr uint16_t kPicMask = 0x21;     // 21h: bit n masks IRQ n
constexpr uint8_t kEndOfInterrupt = 0x20;  // non-specific EOI

uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);
// REP OUTSB: count bytes to one port, one bus cycle each.
void OutString(uint16_t port, const uint8_t* data, size_t count);

}  // namespace hw

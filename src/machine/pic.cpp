/*
 * Models the interrupt controller's request, in-service and mask registers and the port writes
 * that change them. Devices set requests through RaiseLine, the CPU side moves them into service
 * through Acknowledge, and an end of interrupt clears them. Changes that can affect the choice of
 * line end in Reprioritise, since Pending only returns the stored result.
 */
#include "machine/pic.h"

namespace machine {

uint8_t Pic::In(uint16_t port) {
  if (port == hw::kPicCommand) return read_isr_ ? isr_ : irr_;
  return imr_;
}

void Pic::Out(uint16_t port, uint8_t value) {
  Write(port, value);
  Reprioritise();
}

void Pic::Write(uint16_t port, uint8_t value) {
  if (port == hw::kPicCommand) {
    if (value & hw::kPicInitialise) {  // ICW1: start of initialisation
      init_step_ = 1;
      expect_icw4_ = value & hw::kPicIcw4Follows;
      imr_ = 0;
      isr_ = 0;
      read_isr_ = false;
      return;
    }
    if (value & hw::kPicOcw3) {
      if ((value & hw::kPicReadRegister) != 0) read_isr_ = (value & 0x01) != 0;
      return;
    }
    // OCW2
    uint8_t command = value & hw::kPicCommandBits;
    if (command == hw::kEndOfInterrupt) {  // non-specific EOI: the highest in-service line
      for (int n = 0; n < 8; ++n) {
        if (isr_ & (1u << n)) {
          isr_ &= uint8_t(~(1u << n));
          break;
        }
      }
    } else if (command == hw::kSpecificEndOfInterrupt) {  // specific EOI
      isr_ &= uint8_t(~(1u << (value & 7)));
    }
    return;
  }
  // The mask port
  if (init_step_ == 1) {
    vector_base_ = value & 0xF8;
    init_step_ = 2;
  } else if (init_step_ == 2) {
    // This byte's value is not kept, only counted; without an ICW4 the next write is a mask again.
    init_step_ = expect_icw4_ ? 3 : 0;
  } else if (init_step_ == 3) {
    init_step_ = 0;
  } else {
    imr_ = value;
  }
}

void Pic::RaiseLine(int irq) {
  uint8_t bit = uint8_t(1u << irq);
  if (!(lines_ & bit)) irr_ |= bit;
  lines_ |= bit;
  Reprioritise();
}

// The request stays in irr_, so a pulse is remembered until it is acknowledged.
void Pic::LowerLine(int irq) { lines_ &= uint8_t(~(1u << irq)); }

void Pic::Acknowledge(int irq) {
  uint8_t bit = uint8_t(1u << irq);
  irr_ &= uint8_t(~bit);
  isr_ |= bit;
  ++taken_[irq];
  Reprioritise();
}

}  // namespace machine

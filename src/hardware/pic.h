// The 8259 interrupt controller (the master, at 20h/21h) and the lines the
// PC wires to it.
//
//   20h W  ICW1 (bit 4 set), OCW2 (bit 3 clear: 20h non-specific end of
//          interrupt, 60h + n specific), OCW3 (bit 3 set: 0Ah read IRR,
//          0Bh read ISR)
//   20h R  IRR or ISR, as the last OCW3 chose
//   21h    ICW2..4 right after ICW1, otherwise the mask register (bit n
//          masks IRQ n)
//
// Line n goes to vector 08h + n, with fixed priority, line 0 highest.
#pragma once
#include <cstdint>

namespace hw {

constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;

// Bytes written to 20h.
constexpr uint8_t kPicInitialise = 0x10;          // ICW1 (bit 0: ICW4 follows)
constexpr uint8_t kPicIcw4Follows = 0x01;
constexpr uint8_t kPicOcw3 = 0x08;                // bit 1 set: bit 0 picks ISR (1) or IRR (0)
constexpr uint8_t kPicReadRegister = 0x02;
constexpr uint8_t kPicCommandBits = 0xE0;         // OCW2's command field
constexpr uint8_t kEndOfInterrupt = 0x20;         // non-specific
constexpr uint8_t kSpecificEndOfInterrupt = 0x60; // + the line

// The vector of line 0 after the BIOS has set the controller up.
constexpr uint8_t kPicVectorBase = 0x08;
constexpr uint8_t IrqVector(int irq) { return uint8_t(kPicVectorBase + irq); }

// The lines of the PC's own devices.
constexpr int kTimerIrq = 0;
constexpr int kKeyboardIrq = 1;
constexpr int kMouseIrq = 4;  // the first serial port, where the mouse sits

constexpr uint8_t kTimerVector = IrqVector(kTimerIrq);        // 08h
constexpr uint8_t kKeyboardVector = IrqVector(kKeyboardIrq);  // 09h
constexpr uint8_t kMouseVector = IrqVector(kMouseIrq);        // 0Ch

// The mask once the PC has started: the serial ports' lines (3, 4), line 5
// and the printer's (7) masked.
constexpr uint8_t kPicPowerOnMask = 0xB8;

}  // namespace hw

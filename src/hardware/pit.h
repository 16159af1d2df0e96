// The 8253/8254 programmable interval timer at 40h-43h; counter 0 drives
// IRQ 0.
//
//   40h    counter 0: the count (as the control word's access field says)
//          or, read, the count or its latch
//   41h    counter 1 (memory refresh), 42h counter 2 (the speaker)
//   43h W  control word: bits 7-6 counter, 5-4 access (00b latch, 01b LSB,
//          10b MSB, 11b LSB then MSB), 3-1 mode (110b, 111b are modes 2, 3),
//          bit 0 BCD
#pragma once
#include <cstdint>

namespace hw {

constexpr uint16_t kTimerCounter0 = 0x40;
constexpr uint16_t kTimerCounter2 = 0x42;
constexpr uint16_t kTimerControl = 0x43;

// Control words for counter 0, LSB then MSB, binary.
constexpr uint8_t kTimerCounter0Mode2 = 0x34;  // rate generator
constexpr uint8_t kTimerCounter0Mode3 = 0x36;  // square wave

}  // namespace hw

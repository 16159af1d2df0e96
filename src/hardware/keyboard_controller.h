// The keyboard controller (8042) with a keyboard sending scan code set 1,
// on IRQ 1.
//
//   60h R  the byte the keyboard sent last; reading it frees the output
//          buffer for the next byte            (writes to the keyboard: ignored)
//   61h    port B: bits 0-3 read and write; older handlers pulse bit 7 to
//          acknowledge a byte
//   64h R  status: bit 0 output buffer full, bit 2 system flag, bit 4 not inhibited
//
// A break code is the make code + 80h; the extended keys send E0h before
// both.
#pragma once
#include <cstdint>

namespace hw {

constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kKeyboardPortB = 0x61;
constexpr uint16_t kKeyboardStatus = 0x64;

constexpr uint8_t kKeyboardOutputFull = 0x01;    // 64h bit 0
constexpr uint8_t kKeyboardSystemFlag = 0x04;    // 64h bit 2
constexpr uint8_t kKeyboardNotInhibited = 0x10;  // 64h bit 4
constexpr uint8_t kKeyboardAcknowledge = 0x80;   // 61h bit 7

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kPausePrefix = 0xE1;
constexpr uint8_t kKeyboardError = 0xFF;
constexpr uint8_t kBreakBit = 0x80;

}  // namespace hw

// The BIOS keyboard service (INT 16h) and the shift flags in the BIOS data
// area (0040:0017h), which the BIOS's own keyboard interrupt keeps.
//
// A key word is the scan code in the high byte and the ASCII code in the low.
#pragma once
#include <cstdint>
#include <optional>

namespace hw::keyboard {

// AH=00h: waits (idling) for a key and removes it. Keys that only the
// enhanced functions know (F11, F12) are dropped; grey keys read as their
// keypad twins with ASCII 0.
uint16_t ReadKey();
// AH=01h: the waiting key, left in the buffer; nothing when the buffer is
// empty (ZF = 1).
std::optional<uint16_t> CheckKey();
inline bool KeyWaiting() { return CheckKey().has_value(); }
// AH=02h: the shift flags byte, 0040:0017h.
uint8_t ShiftFlags();
// AH=10h / 11h: the enhanced forms, which keep every key as stored (grey
// keys with ASCII E0h).
uint16_t ReadKeyEnhanced();
std::optional<uint16_t> CheckKeyEnhanced();
// AH=12h: AL = 0040:0017h, AH = the left/right Ctrl and Alt and the lock
// keys held.
uint16_t ExtendedShiftFlags();

// 0040:0017h bits.
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;

// A direct write of the shift flags byte in the BIOS data area.
void SetShiftFlags(uint8_t flags);

}  // namespace hw::keyboard

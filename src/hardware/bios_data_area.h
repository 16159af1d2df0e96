// The BIOS data area at 0040:0000h: the fields the machine's BIOS keeps and
// the program reads. Offsets are from segment 40h.
//
//   13h  word   conventional memory in KB
//   17h  byte   shift flags: 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt held,
//               4 Scroll, 5 Num, 6 Caps, 7 Insert on (keyboard_bios.h names them)
//   18h  byte   0 left Ctrl, 1 left Alt held, 4-7 Scroll, Num, Caps, Insert held
//   1Ah  word   keyboard buffer head (next to read), an offset from 40h
//   1Ch  word   keyboard buffer tail (next free)
//   1Eh-3Dh     the buffer: 16 words of ASCII (low) and scan code (high);
//               full when tail + 2 (wrapping) is the head, so it holds 15 keys
//   49h  byte   video mode
//   4Ah  word   text columns
//   50h  2 bytes  page 0's cursor: column, row
//   63h  word   the CRTC's index port
//   6Ch  dword  timer ticks since midnight (1800B0h a day)
//   70h  byte   the midnight flag
//   80h  word   keyboard buffer start, 82h its end
//   84h  byte   text rows - 1
//   96h  byte   1 last byte was E0h, 2 right Ctrl, 3 right Alt held
#pragma once
#include <cstdint>

namespace hw::bda {

constexpr uint16_t kSegment = 0x40;
constexpr uint32_t kBase = uint32_t(kSegment) * 16;  // 400h

constexpr uint16_t kMemorySize = 0x13;
constexpr uint16_t kShiftFlags = 0x17;
constexpr uint16_t kShiftFlags2 = 0x18;
constexpr uint16_t kKeyboardHead = 0x1A;
constexpr uint16_t kKeyboardTail = 0x1C;
constexpr uint16_t kKeyboardBuffer = 0x1E;
constexpr uint16_t kKeyboardBufferEnd = 0x3E;  // one past the last word
constexpr uint16_t kVideoMode = 0x49;
constexpr uint16_t kColumns = 0x4A;
constexpr uint16_t kCursor = 0x50;
constexpr uint16_t kCrtcPort = 0x63;
constexpr uint16_t kTimerTicks = 0x6C;
constexpr uint16_t kMidnight = 0x70;
constexpr uint16_t kKeyboardBufferStartPointer = 0x80;
constexpr uint16_t kKeyboardBufferEndPointer = 0x82;
constexpr uint16_t kRows = 0x84;
constexpr uint16_t kKeyboardFlags3 = 0x96;

// 18h bits (the held keys; bits 4-7 are the lock keys as in 17h).
constexpr uint8_t kLeftCtrlHeld = 0x01;
constexpr uint8_t kLeftAltHeld = 0x02;
// 96h bits.
constexpr uint8_t kLastWasE0 = 0x02;
constexpr uint8_t kRightCtrlHeld = 0x04;
constexpr uint8_t kRightAltHeld = 0x08;

// Ticks in a day, after which the count starts over and 70h is set.
constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace hw::bda

// The mouse driver (INT 33h). Positions are in the driver's virtual screen:
// in the 320-pixel-wide modes x runs 0..638 in steps of 2 (twice the pixel
// column), y is the pixel row.
#pragma once
#include <cstdint>

namespace hw::mouse {

// The driver's call of an event handler (a far call from its interrupt):
// AX = the events that happened, BX = buttons, CX = x, DX = y.
using EventHandler = void (*)(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y);

// Event and mask bits.
constexpr uint16_t kMoved = 0x01;
constexpr uint16_t kLeftPressed = 0x02;
constexpr uint16_t kLeftReleased = 0x04;
constexpr uint16_t kRightPressed = 0x08;
constexpr uint16_t kRightReleased = 0x10;
constexpr uint16_t kAllEvents = 0xFFFF;

struct ResetResult {
  uint16_t status;   // FFFFh: a mouse and its driver; 0000h: none
  uint16_t buttons;
};

// 0000h: resets the driver to its defaults (pointer hidden and centred,
// limits the whole virtual screen, no event handler). On a PC without a
// driver the call comes back with AX = 0.
ResetResult Reset();
void SetPosition(uint16_t x, uint16_t y);                 // 0004h
void SetHorizontalLimits(uint16_t minimum, uint16_t maximum);  // 0007h
void SetVerticalLimits(uint16_t minimum, uint16_t maximum);    // 0008h
// 000Ch: the handler is called for the events in `mask`; mask 0 or no
// handler means no calls.
void SetEventHandler(uint16_t mask, EventHandler handler);
void SetMickeyRatio(uint16_t horizontal, uint16_t vertical);  // 000Fh: mickeys per 8 pixels

}  // namespace hw::mouse

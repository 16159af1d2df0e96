/*
 * Keeps the last pointer position as the mouse driver reports it. InstallMouse hooks MouseEvent
 * into the driver, and RestoreMouse unhooks it at clean-up; without a mouse, neither is set up.
 */
#include "input/mouse.h"

#include "frame/frame.h"
#include "hardware/mouse_driver.h"

namespace input {

uint8_t MousePresent = 0;
uint16_t MouseX = 0;
uint16_t MouseY = 0;

void ResetMouseState() {
  MousePresent = 0;
  MouseX = 0;
  MouseY = 0;
}

void InstallMouse() {
  MousePresent = hw::mouse::Reset().status != 0 ? 1 : 0;
  if (!MousePresent) return;
  hw::mouse::SetEventHandler(hw::mouse::kAllEvents, MouseEvent);
  // The driver's horizontal range is twice the screen's in this mode.
  hw::mouse::SetHorizontalLimits(0, 2 * 320);
  hw::mouse::SetVerticalLimits(0, 199);
  hw::mouse::SetMickeyRatio(4, 8);
  hw::mouse::SetPosition(2 * 160, 100);
  frame::AddCleanup(RestoreMouse);
}

void MouseEvent(uint16_t, uint16_t, uint16_t x, uint16_t y) {
  // Driver units to pixels: the starting position of 320 gives column 160.
  MouseX = uint16_t(x / 2);
  MouseY = y;
}

void RestoreMouse() { hw::mouse::SetEventHandler(0, nullptr); }

}  // namespace input

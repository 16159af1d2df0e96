// The mouse layer: the driver reset at start-up and, when there is a mouse,
// an event handler that keeps the last pointer position. The pointer is
// never shown and no screen uses the mouse; what matters is that the driver
// has no handler left once the program has ended.
#pragma once
#include <cstdint>

namespace input {

extern uint8_t MousePresent;  // 1 if the driver's reset found a mouse
extern uint16_t MouseX;       // screen pixels (the driver's x halved)
extern uint16_t MouseY;

// Start-up: resets the driver; with a mouse, installs MouseEvent for every
// event, limits the pointer to the screen, sets the ratio, centres it and
// adds RestoreMouse to the clean-up chain.
void InstallMouse();
// The driver's event call: x in driver units, y in pixels.
void MouseEvent(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y);
// Clean-up: removes the event handler (mask 0, no address).
void RestoreMouse();

void ResetMouseState();

}  // namespace input

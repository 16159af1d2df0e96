// The analogue joystick on the game port (201h): detected and calibrated
// once at start-up with the stick at rest, then read every timer tick.
//
// A reading counts the port reads during which each axis's timing bit is
// still set, so every count, limit and the 2500 detection bound are in port
// reads. Low counts are left / up, high counts right / down.
#pragma once
#include <cstdint>

namespace input {

extern uint16_t JoyX;  // 0..15536
extern uint16_t JoyY;
extern uint16_t JoyLeftLimit;   // JoyX at or below: left
extern uint16_t JoyRightLimit;  // JoyX at or above: right
extern uint16_t JoyUpLimit;
extern uint16_t JoyDownLimit;
extern uint8_t JoyLeft;  // 0 or 1 each, from the last PollJoystick
extern uint8_t JoyRight;
extern uint8_t JoyUp;
extern uint8_t JoyDown;
extern uint8_t JoyButton1;  // 1 while pressed, from the last ReadJoystick
extern uint8_t JoyButton2;

// The count loop starts at this value and stops when the 16-bit counter
// wraps, so it makes at most 65536 - 50000 = 15536 counted reads.
constexpr uint16_t kJoystickLoopStart = 50000;
constexpr uint16_t kJoystickMaxCount = 15536;
constexpr uint16_t kJoystickDetectLimit = 2500;

// One measurement with interrupts disabled; enables them at its end.
void ReadJoystick();
// The six state bytes from one measurement and the limits. A measurement
// with both counts at kJoystickMaxCount (the stick pulled out) sets no
// direction.
void PollJoystick();
// The current position becomes the centre: limits at half and one and a
// half times the centre counts.
void CalibrateJoystick();
// Start-up, right after the settings are read: the six state bytes to 0.
void ClearJoystick();
// Run by InstallTimer once the timer is running: one reading; both counts
// at most 2500 means a stick, which sets JoystickPresent and JoystickOn and,
// 100 ms later, calibrates. Otherwise both are set to 0.
void DetectJoystick();

void ResetJoystickState();

}  // namespace input

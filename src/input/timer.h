// The 54 Hz timer: channel 0 of the interval timer reprogrammed from the
// BIOS rate, and interrupt 8 taken over by TimerInterrupt. Every tick polls
// the joystick (when one was detected) and rebuilds the action flags and the
// key snapshot; 86 of every 256 ticks are passed on to the BIOS handler.
#pragma once
#include <cstdint>

namespace input {

// The timer's input clock as the program counts it, and its tick rate.
constexpr uint32_t kTimerClock = 1193180;
constexpr uint8_t kTickRate = 54;  // divisor 22095 (564Fh), about 54.002 Hz

// Incremented at the start of every tick; wraps 255 to 0. A tick whose
// counter is a multiple of 3 after the increment is passed to the BIOS.
extern uint8_t TimerTicks;
// Set by the joystick detection at installation; never changed afterwards.
extern uint8_t JoystickPresent;

// Start-up, the last of the input set-ups: adds RestoreTimer to the
// clean-up chain, takes over interrupt 8, sets 54 Hz and detects the
// joystick.
void InstallTimer();
// Clean-up: interrupt 8 back to the saved vector, then RestoreTimerRate.
void RestoreTimer();
// Channel 0 in mode 3 with the divisor 1193180 div rate (rate 1..255).
void SetTimerRate(uint8_t rate);
// Channel 0 in mode 2 with divisor 65535 (FFFFh FFFFh, not a zero divisor).
void RestoreTimerRate();
// The IRQ 0 handler.
void TimerInterrupt();

void ResetTimerState();

}  // namespace input

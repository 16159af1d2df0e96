#include "input/timer.h"

#include "frame/frame.h"
#include "hardware/cpu.h"
#include "hardware/pic.h"
#include "hardware/pit.h"
#include "hardware/ports.h"
#include "input/joystick.h"
#include "input/keyboard.h"

namespace input {

uint8_t TimerTicks = 0;
uint8_t JoystickPresent = 0;

namespace {

using hw::kTimerControl;
using hw::kTimerCounter0;
using hw::kTimerVector;

hw::InterruptHandler g_saved_timer_vector = nullptr;

}  // namespace

void ResetTimerState() {
  TimerTicks = 0;
  JoystickPresent = 0;
  g_saved_timer_vector = nullptr;
}

void SetTimerRate(uint8_t rate) {
  uint16_t divisor = uint16_t(kTimerClock / (rate ? rate : 1));
  hw::Out(kTimerControl, hw::kTimerCounter0Mode3);
  hw::Out(kTimerCounter0, uint8_t(divisor & 0xFF));
  hw::Out(kTimerCounter0, uint8_t(divisor >> 8));
}

void RestoreTimerRate() {
  hw::Out(kTimerControl, hw::kTimerCounter0Mode2);
  hw::Out(kTimerCounter0, 0xFF);
  hw::Out(kTimerCounter0, 0xFF);
}

void RestoreTimer() {
  hw::SetVector(kTimerVector, g_saved_timer_vector);
  RestoreTimerRate();
}

void InstallTimer() {
  frame::AddCleanup(RestoreTimer);
  g_saved_timer_vector = hw::GetVector(kTimerVector);
  hw::SetVector(kTimerVector, TimerInterrupt);
  SetTimerRate(kTickRate);
  DetectJoystick();
}

void TimerInterrupt() {
  ++TimerTicks;
  if (JoystickPresent) PollJoystick();
  UpdateActions();
  // The end-of-interrupt comes last, so the keyboard interrupt (a lower
  // line) cannot run in the middle of the key table's copy. The BIOS handler
  // sends its own.
  if (TimerTicks % 3 == 0)
    hw::CallInterruptHandler(g_saved_timer_vector);
  else
    hw::Out(hw::kPicCommand, hw::kEndOfInterrupt);
}

}  // namespace input

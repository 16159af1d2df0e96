#include "input/timer.h"

#include "frame/frame.h"
#include "hardware/cpu.h"
#include "hardware/ports.h"
#include "input/joystick.h"
#include "input/keyboard.h"

namespace input {

uint8_t TimerTicks = 0;
uint8_t JoystickPresent = 0;

namespace {

constexpr uint16_t kTimerControl = 0x43;
constexpr uint16_t kTimerCounter0 = 0x40;
constexpr uint8_t kTimerVector = 0x08;

hw::InterruptHandler g_saved_timer_vector = nullptr;

}  // namespace

void ResetTimerState() {
  TimerTicks = 0;
  JoystickPresent = 0;
  g_saved_timer_vector = nullptr;
}

void SetTimerRate(uint8_t rate) {
  uint16_t divisor = uint16_t(kTimerClock / (rate ? rate : 1));
  hw::Out(kTimerControl, 0x36);  // counter 0, LSB then MSB, mode 3, binary
  hw::Out(kTimerCounter0, uint8_t(divisor & 0xFF));
  hw::Out(kTimerCounter0, uint8_t(divisor >> 8));
}

void RestoreTimerRate() {
  hw::Out(kTimerControl, 0x34);  // counter 0, LSB then MSB, mode 2, binary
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

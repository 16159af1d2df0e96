#include "input/joystick.h"

#include "hardware/cpu.h"
#include "hardware/game_port.h"
#include "hardware/ports.h"
#include "input/timer.h"
#include "settings/settings.h"

namespace input {

uint16_t JoyX = 0;
uint16_t JoyY = 0;
uint16_t JoyLeftLimit = 0;
uint16_t JoyRightLimit = 0;
uint16_t JoyUpLimit = 0;
uint16_t JoyDownLimit = 0;
uint8_t JoyLeft = 0;
uint8_t JoyRight = 0;
uint8_t JoyUp = 0;
uint8_t JoyDown = 0;
uint8_t JoyButton1 = 0;
uint8_t JoyButton2 = 0;

namespace {
using hw::kGamePort;
constexpr uint32_t kCalibrationDelayMs = 100;
}  // namespace

void ResetJoystickState() {
  JoyX = JoyY = 0;
  JoyLeftLimit = JoyRightLimit = JoyUpLimit = JoyDownLimit = 0;
  ClearJoystick();
}

void ClearJoystick() { JoyLeft = JoyRight = JoyUp = JoyDown = JoyButton1 = JoyButton2 = 0; }

void ReadJoystick() {
  hw::DisableInterrupts();
  hw::Out(kGamePort, 0);  // fires the four one-shots
  JoyButton1 = 0;
  JoyButton2 = 0;
  uint8_t bits = hw::In(kGamePort);
  if (!(bits & hw::kStickAButton1)) JoyButton1 = 1;
  if (!(bits & hw::kStickAButton2)) JoyButton2 = 1;
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t loop = kJoystickLoopStart;
  for (;;) {
    bits = hw::In(kGamePort);
    if ((bits & hw::kStickAAxes) == 0) break;
    x = uint16_t(x + (bits & 1));
    y = uint16_t(y + ((bits >> 1) & 1));
    if (++loop == 0) break;
  }
  JoyX = x;
  JoyY = y;
  hw::EnableInterrupts();
}

void PollJoystick() {
  ClearJoystick();
  ReadJoystick();
  // Both axes timing to the end of the loop is what the detection takes for
  // no stick: a stick pulled out since. No direction then; the program's
  // release waits would otherwise see right and down held for ever.
  if (JoyX == kJoystickMaxCount && JoyY == kJoystickMaxCount) return;
  if (JoyX <= JoyLeftLimit)
    JoyLeft = 1;
  else if (JoyX >= JoyRightLimit)
    JoyRight = 1;
  if (JoyY <= JoyUpLimit)
    JoyUp = 1;
  else if (JoyY >= JoyDownLimit)
    JoyDown = 1;
}

void CalibrateJoystick() {
  ReadJoystick();
  uint16_t cx = JoyX;
  uint16_t cy = JoyY;
  JoyLeftLimit = uint16_t(cx - cx / 2);
  JoyRightLimit = uint16_t(cx + cx / 2);
  JoyUpLimit = uint16_t(cy - cy / 2);
  JoyDownLimit = uint16_t(cy + cy / 2);
}

void DetectJoystick() {
  ReadJoystick();
  if (JoyX <= kJoystickDetectLimit && JoyY <= kJoystickDetectLimit) {
    JoystickPresent = 1;
    settings::ConfigRecord.JoystickOn = 1;
    hw::Delay(kCalibrationDelayMs);
    CalibrateJoystick();
  } else {
    JoystickPresent = 0;
    settings::ConfigRecord.JoystickOn = 0;
  }
}

}  // namespace input

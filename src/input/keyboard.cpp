/*
 * Takes over the keyboard interrupt and turns scan codes into key tables and action flags.
 * KeyboardInterrupt writes LiveKeys whenever a key changes, and UpdateActions, run once a tick,
 * merges joystick and keys into the flags and then refreshes Keys. Screens thus read a table that
 * stays the same between ticks. InstallKeyboard must come first, as it saves the vector that
 * RestoreKeyboard puts back.
 */
#include "input/keyboard.h"

#include <cstring>
#include <string_view>

#include "frame/frame.h"
#include "hardware/cpu.h"
#include "hardware/keyboard_bios.h"
#include "hardware/keyboard_controller.h"
#include "hardware/pic.h"
#include "hardware/ports.h"
#include "hardware/video_bios.h"
#include "input/joystick.h"
#include "settings/settings.h"

namespace input {

uint8_t LiveKeys[256];
uint8_t Keys[256];
uint8_t ActionLeft = 0;
uint8_t ActionRight = 0;
uint8_t ActionUp = 0;
uint8_t ActionDown = 0;
uint8_t ActionFire1 = 0;
uint8_t ActionFire2 = 0;

namespace {

using hw::kExtendedPrefix;
using hw::kKeyboardData;
using hw::kKeyboardError;
using hw::kKeyboardPortB;
using hw::kKeyboardVector;
constexpr uint8_t kBiosHeldShiftBits = 0x0F;  // right Shift, left Shift, Ctrl, Alt

constexpr std::string_view kEmergencyText = "Emergency exit by users request.";
constexpr uint8_t kBrightWhite = 0x0F;

hw::InterruptHandler g_saved_keyboard_vector = nullptr;

void EmergencyExit() {
  hw::SetVideoMode(0x03);
  // Bright white on black from the top-left corner, then a line break.
  hw::WriteString(0, 0, kBrightWhite, kEmergencyText);
  hw::Teletype('\r');
  hw::Teletype('\n');
  frame::EndProgram(frame::kExitFatal);
}

}  // namespace

void ResetKeyboardState() {
  std::memset(LiveKeys, 0, sizeof LiveKeys);
  std::memset(Keys, 0, sizeof Keys);
  ActionLeft = ActionRight = ActionUp = ActionDown = ActionFire1 = ActionFire2 = 0;
  g_saved_keyboard_vector = nullptr;
}

void FlushKeyboard() {
  // The interrupt masks its index to seven bits, so the upper half is never set and needs no
  // clearing.
  std::memset(LiveKeys, 0, 128);
  while (hw::keyboard::KeyWaiting()) hw::keyboard::ReadKey();
  hw::keyboard::SetShiftFlags(hw::keyboard::ShiftFlags() & uint8_t(~kBiosHeldShiftBits));
}

void InstallKeyboard() {
  // Flushed while the old handler is still in place; the vector must then be read before it is
  // replaced, or the clean-up would restore this program's own handler.
  FlushKeyboard();
  g_saved_keyboard_vector = hw::GetVector(kKeyboardVector);
  hw::SetVector(kKeyboardVector, KeyboardInterrupt);
  frame::AddCleanup(RestoreKeyboard);
  UpdateActions();
}

void RestoreKeyboard() { hw::SetVector(kKeyboardVector, g_saved_keyboard_vector); }

void KeyboardInterrupt() {
  uint8_t code = hw::In(kKeyboardData);
  // Neither byte is a key. With the prefix dropped, an extended key shares the entry of the plain
  // key with the same code.
  if (code != kExtendedPrefix && code != kKeyboardError) {
    // Press and release meet in one entry: Q sends 0x10 when pressed and 0x90 when released, and
    // 0x90 & 0x7F is 0x10.
    uint8_t& entry = LiveKeys[code & 0x7F];
    if (code & 0x80)
      entry = 0;
    else
      entry = entry == 255 ? 128 : uint8_t(entry + 1);
  }
  // The acknowledge pulse older keyboard handlers give.
  uint8_t port_b = hw::In(kKeyboardPortB);
  // The acknowledge bit goes up and then down, with the port's other bits written back as read.
  hw::Out(kKeyboardPortB, port_b | hw::kKeyboardAcknowledge);
  hw::Out(kKeyboardPortB, port_b & uint8_t(~hw::kKeyboardAcknowledge));
  hw::DisableInterrupts();
  // Sent before the Alt+Q test, because EmergencyExit ends the program from inside the interrupt
  // and the controller would otherwise go on holding back this interrupt and those of lower
  // priority.
  hw::Out(hw::kPicCommand, hw::kEndOfInterrupt);
  // The previous handler is never called: the BIOS sees no key while the
  // program runs.
  if (LiveKeys[kKeyAlt] && LiveKeys[kKeyQ]) EmergencyExit();
}

void UpdateActions() {
  ActionLeft = ActionRight = ActionUp = ActionDown = ActionFire1 = ActionFire2 = 0;
  const settings::SettingsRecord& config = settings::ConfigRecord;
  if (config.JoystickOn == 1) {
    ActionLeft = JoyLeft;
    ActionRight = JoyRight;
    ActionUp = JoyUp;
    ActionDown = JoyDown;
    ActionFire1 = JoyButton1;
    ActionFire2 = JoyButton2;
  }
  // Keys still holds the previous tick's snapshot here.
  if (ActionLeft == 1 || Keys[config.KeyCodeLeft]) ActionLeft = 1;
  if (ActionRight == 1 || Keys[config.KeyCodeRight]) ActionRight = 1;
  if (ActionUp == 1 || Keys[config.KeyCodeUp]) ActionUp = 1;
  if (ActionDown == 1 || Keys[config.KeyCodeDown]) ActionDown = 1;
  if (ActionFire1 == 1 || Keys[config.KeyCodeFire1]) ActionFire1 = 1;
  if (ActionFire2 == 1 || Keys[config.KeyCodeFire2]) ActionFire2 = 1;
  // Copied last, so a key pressed before tick 1 shows in Keys after tick 1 and in its action flag
  // only at tick 2.
  std::memcpy(Keys, LiveKeys, sizeof Keys);
}

}  // namespace input

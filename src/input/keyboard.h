// The keyboard interrupt, the key tables and the six action flags.
//
// KeyboardInterrupt (IRQ 1) keeps LiveKeys: entry k is non-zero while the key
// with make code k is held. Once per timer tick UpdateActions builds the
// action flags from the joystick and the configured key codes, then copies
// LiveKeys into Keys, the snapshot every screen reads. Alt+Q ends the program
// from inside the interrupt with exit code 255.
#pragma once
#include <cstdint>

namespace input {

// Indexed by scan code (the make code's low seven bits; 128..255 stay 0).
// The first make sets an entry to 1, each typematic make adds 1, and 255 is
// followed by 128, so a held key never reads 0. The break code sets 0.
extern uint8_t LiveKeys[256];
extern uint8_t Keys[256];

// 0 or 1 each, stored in this order, rebuilt every tick.
extern uint8_t ActionLeft;
extern uint8_t ActionRight;
extern uint8_t ActionUp;
extern uint8_t ActionDown;
extern uint8_t ActionFire1;
extern uint8_t ActionFire2;

// Scan codes the screens test in Keys.
constexpr uint8_t kKeyEsc = 0x01;
constexpr uint8_t kKeyQ = 0x10;
constexpr uint8_t kKeyEnter = 0x1C;
constexpr uint8_t kKeyCtrl = 0x1D;
constexpr uint8_t kKeyAlt = 0x38;
constexpr uint8_t kKeySpace = 0x39;
constexpr uint8_t kKeyUp = 0x48;
constexpr uint8_t kKeyPageUp = 0x49;
constexpr uint8_t kKeyDown = 0x50;
constexpr uint8_t kKeyPageDown = 0x51;

// Start-up: flushes, takes over interrupt 9, adds RestoreKeyboard to the
// clean-up chain and builds Keys and the flags once.
void InstallKeyboard();
// Clean-up: interrupt 9 back to the saved vector.
void RestoreKeyboard();
// Clears LiveKeys 0..127, drains the BIOS keyboard buffer and clears the
// BIOS's Shift, Ctrl and Alt held bits.
void FlushKeyboard();
// The IRQ 1 handler.
void KeyboardInterrupt();
// Called by the timer every tick: the flags from the joystick state (when
// JoystickOn is 1) and from Keys as it stood before this call, then Keys :=
// LiveKeys.
void UpdateActions();

void ResetKeyboardState();

}  // namespace input

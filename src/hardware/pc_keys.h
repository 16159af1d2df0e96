// The PC keyboard's keys: the make code each sends in scan code set 1, and
// the names the hosts and the tools know it by. One row a key; every user
// (the input script, the window's SDL key positions, the browser page's
// KeyboardEvent.code names, vorne-setup's key names) derives its view from
// this table.
//
// The 102-key keyboard: keys the 83-key board already had send their make
// alone; the twins added later (right Ctrl and Alt, the grey cursor block,
// keypad Enter and /) and the Windows keys send E0h first. Pause and Print
// Screen send sequences of their own, not a make and a break, and are not
// here. The break code is make + 80h.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace hw {

// A key's make code as a keyboard sends it.
struct KeyMake {
  uint8_t make = 0;  // 01h..7Fh
  bool extended = false;
  friend bool operator==(const KeyMake&, const KeyMake&) = default;
};

struct PcKey {
  uint8_t make;                // 01h..7Fh
  bool extended;               // sent after an E0h prefix
  std::string_view script;     // the input script's name (upper case), or empty
  int sdl_scancode;            // SDL's SDL_Scancode number for the key's place
  std::string_view dom_code;   // the browser's KeyboardEvent.code
  std::string_view setup;      // vorne-setup's name, or empty
  // vorne-setup reads make codes with the E0h prefix dropped, as the
  // keyboard handler does, so a grey key and its keypad twin are one code
  // there: the one name of the two it shows.
  bool setup_shown;
  constexpr KeyMake code() const { return {make, extended}; }
};

inline constexpr PcKey kPcKeys[] = {
    {0x01, false, "ESC", 41, "Escape", "esc", true},
    {0x02, false, "1", 30, "Digit1", "1", true},
    {0x03, false, "2", 31, "Digit2", "2", true},
    {0x04, false, "3", 32, "Digit3", "3", true},
    {0x05, false, "4", 33, "Digit4", "4", true},
    {0x06, false, "5", 34, "Digit5", "5", true},
    {0x07, false, "6", 35, "Digit6", "6", true},
    {0x08, false, "7", 36, "Digit7", "7", true},
    {0x09, false, "8", 37, "Digit8", "8", true},
    {0x0A, false, "9", 38, "Digit9", "9", true},
    {0x0B, false, "0", 39, "Digit0", "0", true},
    {0x0C, false, "", 45, "Minus", "minus", true},
    {0x0D, false, "", 46, "Equal", "equals", true},
    {0x0E, false, "BACKSPACE", 42, "Backspace", "backspace", true},
    {0x0F, false, "TAB", 43, "Tab", "tab", true},
    {0x10, false, "Q", 20, "KeyQ", "q", true},
    {0x11, false, "W", 26, "KeyW", "w", true},
    {0x12, false, "E", 8, "KeyE", "e", true},
    {0x13, false, "R", 21, "KeyR", "r", true},
    {0x14, false, "T", 23, "KeyT", "t", true},
    {0x15, false, "Y", 28, "KeyY", "y", true},
    {0x16, false, "U", 24, "KeyU", "u", true},
    {0x17, false, "I", 12, "KeyI", "i", true},
    {0x18, false, "O", 18, "KeyO", "o", true},
    {0x19, false, "P", 19, "KeyP", "p", true},
    {0x1A, false, "", 47, "BracketLeft", "lbracket", true},
    {0x1B, false, "", 48, "BracketRight", "rbracket", true},
    {0x1C, false, "ENTER", 40, "Enter", "enter", true},
    {0x1D, false, "LCTRL", 224, "ControlLeft", "lctrl", true},
    {0x1E, false, "A", 4, "KeyA", "a", true},
    {0x1F, false, "S", 22, "KeyS", "s", true},
    {0x20, false, "D", 7, "KeyD", "d", true},
    {0x21, false, "F", 9, "KeyF", "f", true},
    {0x22, false, "G", 10, "KeyG", "g", true},
    {0x23, false, "H", 11, "KeyH", "h", true},
    {0x24, false, "J", 13, "KeyJ", "j", true},
    {0x25, false, "K", 14, "KeyK", "k", true},
    {0x26, false, "L", 15, "KeyL", "l", true},
    {0x27, false, "", 51, "Semicolon", "semicolon", true},
    {0x28, false, "", 52, "Quote", "quote", true},
    {0x29, false, "", 53, "Backquote", "backquote", true},
    {0x2A, false, "LSHIFT", 225, "ShiftLeft", "lshift", true},
    {0x2B, false, "", 49, "Backslash", "backslash", true},
    {0x2C, false, "Z", 29, "KeyZ", "z", true},
    {0x2D, false, "X", 27, "KeyX", "x", true},
    {0x2E, false, "C", 6, "KeyC", "c", true},
    {0x2F, false, "V", 25, "KeyV", "v", true},
    {0x30, false, "B", 5, "KeyB", "b", true},
    {0x31, false, "N", 17, "KeyN", "n", true},
    {0x32, false, "M", 16, "KeyM", "m", true},
    {0x33, false, "", 54, "Comma", "comma", true},
    {0x34, false, "", 55, "Period", "period", true},
    {0x35, false, "", 56, "Slash", "slash", true},
    {0x36, false, "RSHIFT", 229, "ShiftRight", "rshift", true},
    {0x37, false, "", 85, "NumpadMultiply", "kp-multiply", true},
    {0x38, false, "LALT", 226, "AltLeft", "lalt", true},
    {0x39, false, "SPACE", 44, "Space", "space", true},
    {0x3A, false, "", 57, "CapsLock", "capslock", true},
    {0x3B, false, "F1", 58, "F1", "f1", true},
    {0x3C, false, "F2", 59, "F2", "f2", true},
    {0x3D, false, "F3", 60, "F3", "f3", true},
    {0x3E, false, "F4", 61, "F4", "f4", true},
    {0x3F, false, "F5", 62, "F5", "f5", true},
    {0x40, false, "F6", 63, "F6", "f6", true},
    {0x41, false, "F7", 64, "F7", "f7", true},
    {0x42, false, "F8", 65, "F8", "f8", true},
    {0x43, false, "F9", 66, "F9", "f9", true},
    {0x44, false, "F10", 67, "F10", "f10", true},
    {0x45, false, "", 83, "NumLock", "numlock", true},
    {0x46, false, "", 71, "ScrollLock", "scrolllock", true},
    {0x47, false, "KP7", 95, "Numpad7", "kp7", false},
    {0x48, false, "KP8", 96, "Numpad8", "kp8", false},
    {0x49, false, "KP9", 97, "Numpad9", "kp9", false},
    {0x4A, false, "", 86, "NumpadSubtract", "kp-minus", true},
    {0x4B, false, "KP4", 92, "Numpad4", "kp4", false},
    {0x4C, false, "KP5", 93, "Numpad5", "kp5", true},
    {0x4D, false, "KP6", 94, "Numpad6", "kp6", false},
    {0x4E, false, "", 87, "NumpadAdd", "kp-plus", true},
    {0x4F, false, "KP1", 89, "Numpad1", "kp1", false},
    {0x50, false, "KP2", 90, "Numpad2", "kp2", false},
    {0x51, false, "KP3", 91, "Numpad3", "kp3", false},
    {0x52, false, "KP0", 98, "Numpad0", "kp0", false},
    {0x53, false, "", 99, "NumpadDecimal", "kp-period", false},
    {0x56, false, "", 100, "IntlBackslash", "", true},
    {0x57, false, "F11", 68, "F11", "f11", true},
    {0x58, false, "F12", 69, "F12", "f12", true},
    {0x1C, true, "KPENTER", 88, "NumpadEnter", "kp-enter", false},
    {0x1D, true, "RCTRL", 228, "ControlRight", "rctrl", false},
    {0x35, true, "", 84, "NumpadDivide", "kp-slash", false},
    {0x38, true, "RALT", 230, "AltRight", "ralt", false},
    {0x47, true, "HOME", 74, "Home", "home", true},
    {0x48, true, "UP", 82, "ArrowUp", "up", true},
    {0x49, true, "PAGEUP", 75, "PageUp", "pgup", true},
    {0x4B, true, "LEFT", 80, "ArrowLeft", "left", true},
    {0x4D, true, "RIGHT", 79, "ArrowRight", "right", true},
    {0x4F, true, "END", 77, "End", "end", true},
    {0x50, true, "DOWN", 81, "ArrowDown", "down", true},
    {0x51, true, "PAGEDOWN", 78, "PageDown", "pgdn", true},
    {0x52, true, "INSERT", 73, "Insert", "insert", true},
    {0x53, true, "DELETE", 76, "Delete", "delete", true},
    {0x5B, true, "", 227, "MetaLeft", "", true},
    {0x5C, true, "", 231, "MetaRight", "", true},
    {0x5D, true, "", 101, "ContextMenu", "", true},
};

// The make code of the key whose name in `column` (&PcKey::script,
// &PcKey::dom_code, &PcKey::setup) is `name`, exactly; nullopt for a name
// no key has (the empty name included).
constexpr std::optional<KeyMake> PcKeyByName(std::string_view PcKey::*column, std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const PcKey& key : kPcKeys)
    if (key.*column == name) return key.code();
  return std::nullopt;
}

// The make code of the key at SDL's scancode number, or nullopt.
constexpr std::optional<KeyMake> PcKeyBySdlScancode(int scancode) {
  for (const PcKey& key : kPcKeys)
    if (key.sdl_scancode == scancode) return key.code();
  return std::nullopt;
}

}  // namespace hw

// The page's key names to scan code set 1.
#include "web/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

TEST(KeyByCode, NamesThePcKeysMakeCodes) {
  const struct {
    const char* code;
    uint8_t make;
    bool extended;
  } cases[] = {
      {"Escape", 0x01, false},      {"Enter", 0x1C, false},       {"ControlLeft", 0x1D, false},
      {"Space", 0x39, false},       {"AltLeft", 0x38, false},     {"KeyQ", 0x10, false},
      {"F10", 0x44, false},         {"F12", 0x58, false},         {"Numpad8", 0x48, false},
      {"Numpad2", 0x50, false},     {"IntlBackslash", 0x56, false},
      // The grey keys the 101-key board added share their makes with the
      // keypad and the left-hand keys, behind an E0h prefix.
      {"ArrowUp", 0x48, true},      {"ArrowDown", 0x50, true},    {"ArrowLeft", 0x4B, true},
      {"ArrowRight", 0x4D, true},   {"NumpadEnter", 0x1C, true},  {"ControlRight", 0x1D, true},
      {"AltRight", 0x38, true},     {"NumpadDivide", 0x35, true}, {"Delete", 0x53, true},
  };
  for (const auto& c : cases) {
    auto key = web::KeyByCode(c.code);
    ASSERT_TRUE(key) << c.code;
    EXPECT_EQ(*key, (web::SetOneKey{c.make, c.extended})) << c.code;
  }
}

TEST(KeyByCode, KeysWithoutAMakeAndBreakAreNotSent) {
  // Pause and Print Screen send sequences of their own; the rest are not on
  // a PC keyboard at all, and the empty name is what an unknown key gives.
  for (const char* code : {"Pause", "PrintScreen", "AudioVolumeUp", "Lang1", "", "arrowup", "Enter "})
    EXPECT_FALSE(web::KeyByCode(code)) << '"' << code << '"';
}

TEST(KeyByCode, NoTwoKeysSendTheSameCodes) {
  // Two names for one make would make one key unreadable by the program.
  const char* all[] = {
      "Escape", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
      "Digit0", "Minus", "Equal", "Backspace", "Tab", "KeyQ", "KeyW", "KeyE", "KeyR", "KeyT", "KeyY",
      "KeyU", "KeyI", "KeyO", "KeyP", "BracketLeft", "BracketRight", "Enter", "ControlLeft", "KeyA",
      "KeyS", "KeyD", "KeyF", "KeyG", "KeyH", "KeyJ", "KeyK", "KeyL", "Semicolon", "Quote", "Backquote",
      "ShiftLeft", "Backslash", "KeyZ", "KeyX", "KeyC", "KeyV", "KeyB", "KeyN", "KeyM", "Comma",
      "Period", "Slash", "ShiftRight", "NumpadMultiply", "AltLeft", "Space", "CapsLock", "F1", "F2",
      "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "NumLock", "ScrollLock", "Numpad7", "Numpad8",
      "Numpad9", "NumpadSubtract", "Numpad4", "Numpad5", "Numpad6", "NumpadAdd", "Numpad1", "Numpad2",
      "Numpad3", "Numpad0", "NumpadDecimal", "IntlBackslash", "F11", "F12", "NumpadEnter",
      "ControlRight", "NumpadDivide", "AltRight", "Home", "ArrowUp", "PageUp", "ArrowLeft",
      "ArrowRight", "End", "ArrowDown", "PageDown", "Insert", "Delete", "MetaLeft", "MetaRight",
      "ContextMenu"};
  std::set<std::pair<int, bool>> seen;
  for (const char* code : all) {
    auto key = web::KeyByCode(code);
    ASSERT_TRUE(key) << code;
    EXPECT_GE(key->make, 0x01) << code;
    EXPECT_LE(key->make, 0x7F) << code;  // the break code is make + 80h
    EXPECT_TRUE(seen.insert({key->make, key->extended}).second) << code;
  }
}

}  // namespace

// The key table's SDL column against SDL's own enum: every key's place as
// SDL names it reaches the same make code as the browser's name of that
// place, and the keys the PC keyboard has no single code for reach none.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "hardware/pc_keys.h"
#include "host/sdl_keys.h"

namespace {

// Each pair below is resolved twice, once from SDL's scancode through the host's lookup and once
// from the browser's name through the key table, and the two results must agree. The pairs are
// written out by hand rather than read from the table, so a wrong entry in the table cannot vouch
// for itself.
TEST(PcKeysSdl, EveryPlaceSdlNamesIsTheKeyTheBrowserNamesThere) {
  const struct {
    // Both columns name a place on the keyboard, not the character typed there: SDL_SCANCODE_Q and
    // "KeyQ" are the same key even where the layout prints another letter on it.
    SDL_Scancode scancode;
    const char* dom_code;
  } places[] = {
      {SDL_SCANCODE_ESCAPE, "Escape"}, {SDL_SCANCODE_1, "Digit1"}, {SDL_SCANCODE_2, "Digit2"},
      {SDL_SCANCODE_3, "Digit3"}, {SDL_SCANCODE_4, "Digit4"}, {SDL_SCANCODE_5, "Digit5"},
      {SDL_SCANCODE_6, "Digit6"}, {SDL_SCANCODE_7, "Digit7"}, {SDL_SCANCODE_8, "Digit8"},
      {SDL_SCANCODE_9, "Digit9"}, {SDL_SCANCODE_0, "Digit0"}, {SDL_SCANCODE_MINUS, "Minus"},
      {SDL_SCANCODE_EQUALS, "Equal"}, {SDL_SCANCODE_BACKSPACE, "Backspace"}, {SDL_SCANCODE_TAB, "Tab"},
      {SDL_SCANCODE_Q, "KeyQ"}, {SDL_SCANCODE_W, "KeyW"}, {SDL_SCANCODE_E, "KeyE"}, {SDL_SCANCODE_R, "KeyR"},
      {SDL_SCANCODE_T, "KeyT"}, {SDL_SCANCODE_Y, "KeyY"}, {SDL_SCANCODE_U, "KeyU"}, {SDL_SCANCODE_I, "KeyI"},
      {SDL_SCANCODE_O, "KeyO"}, {SDL_SCANCODE_P, "KeyP"}, {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
      {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"}, {SDL_SCANCODE_RETURN, "Enter"},
      {SDL_SCANCODE_LCTRL, "ControlLeft"}, {SDL_SCANCODE_A, "KeyA"}, {SDL_SCANCODE_S, "KeyS"},
      {SDL_SCANCODE_D, "KeyD"}, {SDL_SCANCODE_F, "KeyF"}, {SDL_SCANCODE_G, "KeyG"}, {SDL_SCANCODE_H, "KeyH"},
      {SDL_SCANCODE_J, "KeyJ"}, {SDL_SCANCODE_K, "KeyK"}, {SDL_SCANCODE_L, "KeyL"},
      {SDL_SCANCODE_SEMICOLON, "Semicolon"}, {SDL_SCANCODE_APOSTROPHE, "Quote"},
      {SDL_SCANCODE_GRAVE, "Backquote"}, {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
      {SDL_SCANCODE_BACKSLASH, "Backslash"}, {SDL_SCANCODE_Z, "KeyZ"}, {SDL_SCANCODE_X, "KeyX"},
      {SDL_SCANCODE_C, "KeyC"}, {SDL_SCANCODE_V, "KeyV"}, {SDL_SCANCODE_B, "KeyB"}, {SDL_SCANCODE_N, "KeyN"},
      {SDL_SCANCODE_M, "KeyM"}, {SDL_SCANCODE_COMMA, "Comma"}, {SDL_SCANCODE_PERIOD, "Period"},
      {SDL_SCANCODE_SLASH, "Slash"}, {SDL_SCANCODE_RSHIFT, "ShiftRight"},
      {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"}, {SDL_SCANCODE_LALT, "AltLeft"},
      {SDL_SCANCODE_SPACE, "Space"}, {SDL_SCANCODE_CAPSLOCK, "CapsLock"}, {SDL_SCANCODE_F1, "F1"},
      {SDL_SCANCODE_F2, "F2"}, {SDL_SCANCODE_F3, "F3"}, {SDL_SCANCODE_F4, "F4"}, {SDL_SCANCODE_F5, "F5"},
      {SDL_SCANCODE_F6, "F6"}, {SDL_SCANCODE_F7, "F7"}, {SDL_SCANCODE_F8, "F8"}, {SDL_SCANCODE_F9, "F9"},
      {SDL_SCANCODE_F10, "F10"}, {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
      {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"}, {SDL_SCANCODE_KP_7, "Numpad7"}, {SDL_SCANCODE_KP_8, "Numpad8"},
      {SDL_SCANCODE_KP_9, "Numpad9"}, {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
      {SDL_SCANCODE_KP_4, "Numpad4"}, {SDL_SCANCODE_KP_5, "Numpad5"}, {SDL_SCANCODE_KP_6, "Numpad6"},
      {SDL_SCANCODE_KP_PLUS, "NumpadAdd"}, {SDL_SCANCODE_KP_1, "Numpad1"}, {SDL_SCANCODE_KP_2, "Numpad2"},
      {SDL_SCANCODE_KP_3, "Numpad3"}, {SDL_SCANCODE_KP_0, "Numpad0"},
      {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"}, {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
      {SDL_SCANCODE_F11, "F11"}, {SDL_SCANCODE_F12, "F12"}, {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
      {SDL_SCANCODE_RCTRL, "ControlRight"}, {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
      {SDL_SCANCODE_RALT, "AltRight"}, {SDL_SCANCODE_HOME, "Home"}, {SDL_SCANCODE_UP, "ArrowUp"},
      {SDL_SCANCODE_PAGEUP, "PageUp"}, {SDL_SCANCODE_LEFT, "ArrowLeft"}, {SDL_SCANCODE_RIGHT, "ArrowRight"},
      {SDL_SCANCODE_END, "End"}, {SDL_SCANCODE_DOWN, "ArrowDown"}, {SDL_SCANCODE_PAGEDOWN, "PageDown"},
      {SDL_SCANCODE_INSERT, "Insert"}, {SDL_SCANCODE_DELETE, "Delete"}, {SDL_SCANCODE_LGUI, "MetaLeft"},
      {SDL_SCANCODE_RGUI, "MetaRight"}, {SDL_SCANCODE_APPLICATION, "ContextMenu"},
  };
  // A set, so that a name listed twice counts once and cannot make up for a missing one in the
  // size check below. The views stay valid because they point at string literals.
  std::set<std::string_view> seen;
  for (const auto& p : places) {
    const auto by_sdl = host::SetOneKey(p.scancode);
    // The pointer to member picks the column of the table that the name is looked up in.
    const auto by_dom = hw::PcKeyByName(&hw::PcKey::dom_code, p.dom_code);
    // This has to come before the comparison: two empty results are equal, so a key that both
    // lookups miss would otherwise pass.
    ASSERT_TRUE(by_sdl) << SDL_GetScancodeName(p.scancode);
    // A name the table lacks fails here, since an empty result differs from the one just found by
    // scancode.
    EXPECT_EQ(by_sdl, by_dom) << SDL_GetScancodeName(p.scancode) << " / " << p.dom_code;
    // Counted even when the comparison above failed, so the size check measures only how complete
    // the list is. A row added to the table without a pair here leaves the set one short.
    seen.insert(p.dom_code);
  }
  // Every row of the table is among them.
  EXPECT_EQ(seen.size(), std::size(hw::kPcKeys));
  // Several of these sit right beside mapped scancodes: Print Screen is 70 and Pause 72 around
  // Scroll Lock's 71, and NONUSHASH is 50 after Backslash's 49. A row off by one would show here.
  for (SDL_Scancode none : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_PAUSE, SDL_SCANCODE_F13,
                            SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_MUTE})
    EXPECT_FALSE(host::SetOneKey(none)) << SDL_GetScancodeName(none);
}

}  // namespace

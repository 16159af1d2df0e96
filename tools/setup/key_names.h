// Key names for the scan codes the program reads (the PC keyboard's set 1
// make codes, with the E0h prefix dropped as the keyboard handler drops it,
// so a grey key shares its code with its keypad twin).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace setup {

// "lctrl", "a", "up", ...; "none" for 0; "code N" for a code without a name.
std::string KeyName(uint8_t code);
// The code of a key name (any letter case, with the aliases "ctrl", "alt",
// "shift", "return", "escape"), or a scan code 0..127 as two or more
// decimal digits or as 0xNN (a single digit names the digit key); nullopt
// otherwise.
// Codes of 128 and more are break codes and never set an action.
std::optional<uint8_t> KeyCode(std::string_view name);

}  // namespace setup

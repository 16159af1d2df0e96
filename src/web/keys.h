// The browser's key names (KeyboardEvent.code, which names the key's place
// on the keyboard whatever the layout) as scan code set 1 make codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace web {

struct SetOneKey {
  uint8_t make = 0;       // 01h..7Fh; the break code is make + 80h
  bool extended = false;  // sent after an E0h prefix
  friend bool operator==(const SetOneKey&, const SetOneKey&) = default;
};

// The make code of the key named `code`, or nothing for a key the PC
// keyboard has not (or whose codes are not a make and a break: Pause and
// Print Screen send sequences of their own).
std::optional<SetOneKey> KeyByCode(std::string_view code);

}  // namespace web

// The browser's key names (KeyboardEvent.code, which names the key's place
// on the keyboard whatever the layout) as scan code set 1 make codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "hardware/pc_keys.h"

namespace web {

// A make code (hardware/pc_keys.h's table holds the names).
using SetOneKey = hw::KeyMake;

// The make code of the key named `code`, or nothing for a key the PC
// keyboard has not (or whose codes are not a make and a break: Pause and
// Print Screen send sequences of their own).
std::optional<SetOneKey> KeyByCode(std::string_view code);

}  // namespace web

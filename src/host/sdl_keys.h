// The PC keyboard's scan codes (set 1) for SDL's key positions.
#pragma once
#include <SDL.h>

#include <optional>

#include "host/input_script.h"

namespace host {

// The make code a PC keyboard sends for the key at `scancode` (E0h first
// for the extended keys: the right Ctrl and Alt, the cursor block, keypad
// Enter and /), or nothing for a key the PC keyboard has no single code
// for (Print Screen, Pause) or does not have.
std::optional<ScriptKey> SetOneKey(SDL_Scancode scancode);

}  // namespace host

/*
 * Passes SDL's scancode, as a plain int, to the hardware's key lookup.
 */
#include "host/sdl_keys.h"

#include "hardware/pc_keys.h"

namespace host {

std::optional<ScriptKey> SetOneKey(SDL_Scancode scancode) { return hw::PcKeyBySdlScancode(int(scancode)); }

}  // namespace host

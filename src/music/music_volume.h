// The music output volume, shared without a lock: the fades in the main
// flow write it, the Sound Blaster interrupt reads it once per channel and
// block.
#pragma once
#include <cstdint>

namespace music {

// 0..255; 255 after StartOutput. The fades step it by 10 with the palette.
extern uint8_t MasterVolume;

}  // namespace music

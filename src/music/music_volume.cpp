#include "music/music_volume.h"

namespace music {

uint8_t MasterVolume = 0;

}  // namespace music

// Pictures as indexed PNG files, for looking at them: the previews of
// vorne-demo-data --preview.
#pragma once
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace demo {

// The whole PNG file of `canvas`: 8-bit palette indexes with its palette,
// each 6-bit value widened to 8 bits (v * 4 + v / 16). Throws
// std::runtime_error when libpng fails.
std::vector<uint8_t> EncodePng(const Canvas& canvas);

}  // namespace demo

// Pictures as indexed PNG files: the pictures vorne-demo-data exports with
// --pictures, and the PNG files in
// demo/pictures/ that take the place of drawn pictures.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "canvas.h"

namespace demo {

// The whole PNG file of `canvas`: 8-bit palette indexes with its palette,
// each 6-bit value widened to 8 bits (v * 4 + v / 16). Throws
// std::runtime_error when libpng fails.
std::vector<uint8_t> EncodePng(const Canvas& canvas);

// Reads an indexed PNG (bit depth 1, 2, 4 or 8, at most 256 colours) as a
// canvas: its pixels are the palette indexes, each palette value narrowed
// to the DAC's 6 bits (v / 4); colours the PNG has no entry for are black.
// Throws std::runtime_error naming the file when it cannot be read or is
// not an indexed PNG.
Canvas ReadPng(const std::filesystem::path& path);

}  // namespace demo

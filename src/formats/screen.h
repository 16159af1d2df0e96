// The 320 x 200 screen the picture and font decoders draw into: one palette
// index per pixel, pixel (x, y) at byte y x 320 + x.
#pragma once
#include <array>
#include <cstdint>

namespace formats {

inline constexpr uint32_t kScreenWidth = 320;
inline constexpr uint32_t kScreenHeight = 200;
inline constexpr uint32_t kScreenBytes = kScreenWidth * kScreenHeight;
// R, G, B of colours 0..255, each 0..63 as the DAC takes them.
using DacPalette = std::array<uint8_t, 768>;

}  // namespace formats

// Whether every pixel of a 320 x 200 screen above row y or left of column x
// still has the colour it was filled with. Compared a row at a time with
// memcmp: a loop over the 64000 pixels, with the fuzzer's callback at each
// comparison, took most of a run.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/screen.h"

namespace fuzz {

inline bool UnchangedAboveAndLeft(std::span<const uint8_t, formats::kScreenBytes> screen, uint32_t x, uint32_t y,
                                  uint8_t fill) {
  constexpr uint32_t kWidth = 320, kHeight = formats::kScreenBytes / kWidth;
  std::array<uint8_t, kWidth> row;
  row.fill(fill);
  for (uint32_t r = 0; r < kHeight; ++r) {
    const uint32_t columns = r < y ? kWidth : std::min(x, kWidth);
    if (columns > 0 && std::memcmp(screen.data() + r * kWidth, row.data(), columns) != 0) return false;
  }
  return true;
}

}  // namespace fuzz

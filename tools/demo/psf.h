// The bitmap fonts the data set's lettering starts from, kept in demo/fonts/
// as text: a header line "height H", then for each of the 256 character
// codes a line "char 0xNN" and H rows of eight '#' (ink) or '.' (paper).
// Lines starting with '#' before the header are comments.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace demo {

struct BitFont {
  int height = 0;
  std::vector<uint8_t> rows;  // 256 glyphs of `height` bytes, most significant bit leftmost

  bool Ink(uint8_t code, int x, int y) const {
    if (x < 0 || x > 7 || y < 0 || y >= height) return false;
    return (rows[size_t(code) * size_t(height) + size_t(y)] >> (7 - x)) & 1;
  }
};

// Reads a font in the text form; throws std::runtime_error naming the file
// and line when it is not one.
BitFont ReadTextFont(const std::filesystem::path& path);

}  // namespace demo

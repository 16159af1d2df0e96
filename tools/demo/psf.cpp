/*
 * Parses the text form of a font strictly in one pass: the header sets the height, then 256 glyphs
 * must follow in code order without gaps. Each row is packed into one byte, and a counter kept
 * beside the reads lets errors name the line.
 */
#include "psf.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace demo {

BitFont ReadTextFont(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the font " + path.string());
  BitFont font;
  std::string line;
  int line_number = 0;
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(path.string() + ":" + std::to_string(line_number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("height ", 0) != 0) fail("expected \"height H\"");
    font.height = std::stoi(line.substr(7));
    if (font.height < 1 || font.height > 32) fail("height out of range 1..32");
    break;
  }
  if (font.height == 0) fail("no \"height\" line");
  font.rows.assign(256 * size_t(font.height), 0);
  for (int code = 0; code < 256; ++code) {
    ++line_number;
    // The code is read as hexadecimal after the 7 characters of "char 0x", so "char 0x41" is
    // accepted only as glyph 65.
    if (!std::getline(in, line) || line.rfind("char 0x", 0) != 0 || std::stoi(line.substr(7), nullptr, 16) != code) {
      fail("expected the glyph of character " + std::to_string(code));
    }
    for (int y = 0; y < font.height; ++y) {
      ++line_number;
      if (!std::getline(in, line) || line.size() != 8 || line.find_first_not_of("#.") != std::string::npos) {
        fail("expected a row of eight '#' or '.'");
      }
      uint8_t bits = 0;
      // The leftmost character ends up in bit 7, where Ink looks for x = 0: "#......." gives 80h.
      for (int x = 0; x < 8; ++x) bits = uint8_t(bits << 1 | (line[size_t(x)] == '#'));
      font.rows[size_t(code) * size_t(font.height) + size_t(y)] = bits;
    }
  }
  return font;
}

}  // namespace demo

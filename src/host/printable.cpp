/*
 * Copies a line byte by byte, keeping 0x20 to 0x7E and writing the others as hex escapes, so 0x1B
 * becomes \x1B.
 */
#include "host/printable.h"

namespace host {

std::string PrintableScreenLine(std::string_view line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace host

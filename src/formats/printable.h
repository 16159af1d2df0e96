// Text of the virtual PC made safe for a terminal.
#pragma once
#include <string>
#include <string_view>

namespace formats {

// Blanks and printable ASCII as they stand, every other byte (control
// characters such as ESC, DEL, and the PC's characters 80h..FFh) as \xNN.
// The program's messages and its text screen can hold names out of a bank,
// and those must never drive the terminal.
std::string Printable(std::string_view text);

}  // namespace formats

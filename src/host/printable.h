// Text of the virtual PC made safe for the host's terminal.
#pragma once
#include <string>
#include <string_view>

namespace host {

// A line of the text screen as the host prints it: blanks and printable
// ASCII as they stand, every other byte (control characters such as ESC,
// DEL, and the PC's characters 80h..FFh) as \xNN. The program's messages
// can hold names out of a bank, and those must never drive the terminal.
std::string PrintableScreenLine(std::string_view line);

}  // namespace host

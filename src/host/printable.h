// Text of the virtual PC made safe for the host's terminal.
#pragma once
#include <string>
#include <string_view>

#include "formats/printable.h"

namespace host {

// A line of the text screen as the host prints it: formats::Printable's
// escapes (the program's own messages escape the same way).
inline std::string PrintableScreenLine(std::string_view line) { return formats::Printable(line); }

}  // namespace host

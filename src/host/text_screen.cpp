/*
 * Copies the text screen into strings, one for each row that is not blank, so a string's index
 * need not be its screen row.
 */
#include "host/host.h"

namespace host {

std::vector<std::string> TextScreenLines(const machine::Machine& m) {
  std::vector<std::string> lines;
  for (int row = 0; row < machine::VideoBios::kRows; ++row) {
    std::string line;
    for (int column = 0; column < machine::VideoBios::kColumns; ++column) {
      // A zero cell becomes a space, so it is trimmed at the row's end like one.
      uint8_t ch = m.video.TextChar(row, column);
      line.push_back(ch == 0 ? ' ' : char(ch));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace host

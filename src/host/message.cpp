#include "host/message.h"

#include <algorithm>
#include <iostream>

#include "host/printable.h"
#include "host/window_module.h"

namespace host {

namespace {

constexpr size_t kWidth = 78;
constexpr size_t kRows = 23;  // the prompt's row and a blank one kept free

}  // namespace

std::vector<std::string> MessageRows(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    // Words fill each row, after the line's own indent (a command set off
    // by blanks keeps it); a blank line stays one.
    size_t at = 0;
    while (at < line.size() && line[at] == ' ') ++at;
    const std::string indent(std::min(at, kWidth / 2), ' ');
    std::string row;
    bool any = false;
    while (at < line.size()) {
      while (at < line.size() && line[at] == ' ') ++at;
      if (at == line.size()) break;
      size_t word_end = line.find(' ', at);
      if (word_end == std::string::npos) word_end = line.size();
      std::string word = line.substr(at, word_end - at);
      at = word_end;
      if (!row.empty() && row.size() + 1 + word.size() > kWidth) {
        lines.push_back(row);
        row.clear();
      }
      if (row.empty()) row = indent;
      else row += ' ';
      row += word.substr(0, kWidth - row.size());
      any = true;
    }
    if (any || row.empty()) lines.push_back(row);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() > kRows) lines.resize(kRows);
  std::vector<std::string> rows((kRows - lines.size()) / 2, std::string());
  for (const std::string& line : lines) rows.push_back(line.empty() ? line : " " + line);
  return rows;
}

int ShowMessage(const HostOptions& options) {
  if (!options.headless) {
    const int code = ShowMessageWindowModule(options);
    if (code >= 0) return code;
    std::cerr << "vorne-menu: this build has no window host; run it with --headless\n";
    return kHostError;
  }
  // Headless there is no one to wait for: the text goes to standard output
  // as a text screen's lines do.
  std::string text = options.message;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    std::cout << PrintableScreenLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start))
              << "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::cout << std::flush;
  return 0;
}


}  // namespace host

// Text split into its lines at LF, each without its line break; a last line
// without one counts, an empty text has none. The line-oriented texts the
// program's tools and hosts read (settings files, help page sources, the
// page's argument list) share this one rule.
#pragma once
#include <string_view>
#include <vector>

namespace formats {

inline std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

}  // namespace formats

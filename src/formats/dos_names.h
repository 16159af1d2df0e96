// DOS file names on a host directory: the case folding and the choice
// among host names that fold to one DOS name. The program's DOS model, the
// install layer and vorne-setup all find a file by these rules, so they
// all reach the same file. (Whether a name is a plain 8.3 name at all is
// formats::IsEntryName, bank.h.)
#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The DOS form of a name: ASCII letters upper-cased, every other byte kept.
inline std::string DosUpper(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Among a directory's entries, the one that `name` names without regard to
// case: the upper-case one if it is there, else the first in byte order,
// so every run and every tool picks the same. Nothing if none folds to it.
inline std::optional<std::string> PickFoldedName(std::vector<std::string> entries, std::string_view name) {
  const std::string wanted = DosUpper(name);
  std::erase_if(entries, [&](const std::string& entry) { return DosUpper(entry) != wanted; });
  if (entries.empty()) return std::nullopt;
  if (std::find(entries.begin(), entries.end(), wanted) != entries.end()) return wanted;
  return *std::min_element(entries.begin(), entries.end());
}

}  // namespace formats

/*
 * The name length is clamped in one place and the check builds on it, so both cover the same
 * characters.
 */
#include "formats/records.h"

#include <algorithm>

namespace formats {

std::string_view ScoreEntryName(const ScoreEntry& entry) {
  return std::string_view(entry.Name, std::min<size_t>(entry.NameLength, sizeof entry.Name));
}

int32_t NameCheckOf(std::string_view name) {
  int32_t sum = 0;
  // Unsigned, as a signed char from 80h up would lower the sum.
  for (char c : name) sum += static_cast<uint8_t>(c);
  return sum;
}

bool PassesNameCheck(const ScoreEntry& entry) { return entry.NameCheck == NameCheckOf(ScoreEntryName(entry)); }

void ScrambleSlot(std::span<uint8_t> bytes, uint8_t key) {
  for (uint8_t& b : bytes) b ^= key;
}

}  // namespace formats

// The help pages' line markup: the colour codes a text line may hold.
//
// Format notes. In a text line ('-' first), the bytes C8h..CEh draw nothing
// and set the colour offset added to every pixel drawn after them; every
// other byte draws the frame of that character code.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace formats {

inline constexpr uint8_t kFirstColourCode = 0xC8;
inline constexpr std::array<uint8_t, 7> kHelpColourOffsets = {0, 10, 85, 105, 110, 225, 245};

// The colour offset a byte of a text line sets; nullopt for a character.
constexpr std::optional<uint8_t> HelpColourOffset(uint8_t byte) {
  if (byte < kFirstColourCode || byte - kFirstColourCode >= int(kHelpColourOffsets.size())) return std::nullopt;
  return kHelpColourOffsets[byte - kFirstColourCode];
}

}  // namespace formats

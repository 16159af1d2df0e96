// Making the records of the score file and the saved-game slots from plain
// values, as the tools that write them need.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "formats/records.h"

namespace formats {

// A score entry with its check value. The name is cut to 10 characters;
// `major` and `minor` (0..15 each) make the position byte.
ScoreEntry MakeScoreEntry(std::string_view name, int32_t score, uint8_t major, uint8_t minor);

// A slot record: the name cut to 20 characters, the settings as given.
SlotRecord MakeSlotRecord(std::string_view name, const SettingsRecord& settings);

// The 74 bytes of a slot file: the record scrambled with `key`.
std::array<uint8_t, sizeof(SlotRecord)> SlotFileBytes(const SlotRecord& record, uint8_t key = kSlotKey);

}  // namespace formats

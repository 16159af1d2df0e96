/*
 * Fills zeroed records, so name bytes past the length are 0, and turns a slot record into its file
 * bytes. Names are cut before the length and the check value are taken, so these agree with the
 * stored text.
 */
#include "formats/scores_encode.h"

#include <algorithm>
#include <cstring>

namespace formats {

ScoreEntry MakeScoreEntry(std::string_view name, int32_t score, uint8_t major, uint8_t minor) {
  ScoreEntry entry{};
  name = name.substr(0, sizeof entry.Name);
  entry.NameLength = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), entry.Name);
  entry.Score = score;
  // Major 3 and minor 5 give 35h; higher bits are dropped, so 16 counts as 0.
  entry.Progress = static_cast<uint8_t>((major & 0x0F) << 4 | (minor & 0x0F));
  entry.NameCheck = NameCheckOf(name);
  return entry;
}

SlotRecord MakeSlotRecord(std::string_view name, const SettingsRecord& settings) {
  SlotRecord record{};
  name = name.substr(0, sizeof record.Name);
  record.NameLength = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), record.Name);
  record.Settings = settings;
  return record;
}

std::array<uint8_t, sizeof(SlotRecord)> SlotFileBytes(const SlotRecord& record, uint8_t key) {
  std::array<uint8_t, sizeof(SlotRecord)> bytes;
  // Only the copy is scrambled; the caller's record stays readable.
  std::memcpy(bytes.data(), &record, sizeof record);
  ScrambleSlot(bytes, key);
  return bytes;
}

}  // namespace formats

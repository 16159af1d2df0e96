// The small fixed-size records stored byte for byte as whole files:
// VORNE.CFG (the settings record), VORNE.TOP (the score table) and the
// saved-game slots slot.1 .. slot.5. Little-endian, no header, no padding.
// The program keeps the first two in memory as they are stored; the tools
// read and write them through the same layouts.
//
// Format notes.
//
//   VORNE.CFG   53 bytes, one SettingsRecord. Bytes the program gives no
//               meaning to (Unused*) travel unchanged.
//   VORNE.TOP  100 bytes, five ScoreEntry of 20 bytes, entry 1 first. An
//               entry is shown only when NameCheck is the sum of its name's
//               character codes (each 0..255).
//   slot.N      74 bytes, one SlotRecord with every byte XOR-ed with one
//               fixed key byte (kSlotKey); unscrambling is the same XOR.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace formats {

#pragma pack(push, 1)
struct SettingsRecord {
  uint8_t SoundDevice;    // 2: Sound Blaster at about 16 kHz, 3: about 8 kHz, else no music
  uint8_t JoystickOn;     // rewritten by the joystick detection at every start
  uint8_t GreyScale;      // exactly 1: pictures in grey
  uint8_t MusicOff;       // non-zero: the tune runs with every channel muted
  uint8_t Unused4[2];
  uint16_t SbPort;        // Sound Blaster base port
  uint8_t SbIrq;          // Sound Blaster interrupt line
  uint8_t VideoCard;      // page switching: 0, 1, or 2 (one page)
  uint8_t Unused10[9];
  uint8_t ProgressMajor;  // the game position the settings belong to
  uint8_t ProgressMinor;
  uint8_t Unused21[21];
  uint8_t KeyCodeLeft;
  uint8_t KeyCodeRight;
  uint8_t KeyCodeUp;
  uint8_t KeyCodeDown;
  uint8_t KeyCodeFire1;
  uint8_t KeyCodeFire2;
  uint8_t Unused48;
  uint8_t SlowPalette;    // non-zero: the DAC is written one port access at a time
  uint8_t Unused50[3];
};

struct ScoreEntry {
  uint8_t NameLength;  // 0..10
  char Name[10];
  int32_t Score;
  uint8_t Progress;    // high nibble major, low nibble minor
  int32_t NameCheck;   // the sum of the name's character codes
};

struct ScoreRecord {
  ScoreEntry Entries[5];
};

struct SlotRecord {
  uint8_t NameLength;       // 0..20
  char Name[20];            // bytes past the length are not used
  SettingsRecord Settings;  // restored whole into VORNE.CFG when chosen
};
#pragma pack(pop)

static_assert(sizeof(SettingsRecord) == 53);
static_assert(offsetof(SettingsRecord, SbPort) == 6);
static_assert(offsetof(SettingsRecord, ProgressMajor) == 19);
static_assert(offsetof(SettingsRecord, KeyCodeLeft) == 42);
static_assert(offsetof(SettingsRecord, SlowPalette) == 49);
static_assert(sizeof(ScoreEntry) == 20);
static_assert(offsetof(ScoreEntry, Score) == 11);
static_assert(offsetof(ScoreEntry, NameCheck) == 16);
static_assert(sizeof(ScoreRecord) == 100);
static_assert(sizeof(SlotRecord) == 74);
static_assert(offsetof(SlotRecord, Settings) == 21);

// The two values of SoundDevice that play music on the Sound Blaster:
// 2 at about 16 kHz, 3 at about 8 kHz. Any other value plays none.
inline constexpr uint8_t kSoundBlasterFast = 2;
inline constexpr uint8_t kSoundBlasterSlow = 3;
constexpr bool IsSoundBlaster(uint8_t sound_device) {
  return sound_device == kSoundBlasterFast || sound_device == kSoundBlasterSlow;
}

// The name a score entry shows and is checked by: its first NameLength
// characters, at most the field's 10 (a larger length byte never reaches
// the bytes after the field).
std::string_view ScoreEntryName(const ScoreEntry& entry);
// The sum of the name's character codes, each taken as 0..255: the check
// value an entry of VORNE.TOP is shown with.
int32_t NameCheckOf(std::string_view name);
// Whether the high-score screen shows the entry: its NameCheck is the sum of
// the codes of ScoreEntryName.
bool PassesNameCheck(const ScoreEntry& entry);

// The byte every slot file is scrambled with: a build setting
// (VORNE_SLOT_KEY), so that the program and the tools that write slots agree.
inline constexpr uint8_t kSlotKey = VORNE_SLOT_KEY;

// Scrambles or unscrambles slot bytes in place (the XOR is its own inverse).
void ScrambleSlot(std::span<uint8_t> bytes, uint8_t key = kSlotKey);

}  // namespace formats

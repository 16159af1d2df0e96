// VORNE.CFG and VORNE.TOP: the settings record and the score table, each
// stored byte for byte as the whole of its file (little-endian, no header).
#pragma once
#include <cstdint>

namespace settings {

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
#pragma pack(pop)

static_assert(sizeof(SettingsRecord) == 53);
static_assert(sizeof(ScoreEntry) == 20);
static_assert(sizeof(ScoreRecord) == 100);

extern SettingsRecord ConfigRecord;
extern ScoreRecord ScoreTable;

// Reads both files at start-up. A missing or short file is no error: the
// bytes it does not hold stay as they were (zero at start-up).
void ReadSettingsFiles();
// Writes both records back, each file whole or not at all; failures are not
// reported.
void WriteSettingsFiles();

void ResetState();

}  // namespace settings

// Module loading: a four-channel module of the bank, in the ".4md" entry
// form, brought into the paragraph blocks the sequencer and mixer play from.
//
// Entry format notes (offsets from the entry's start, words big-endian):
//   0     20 bytes  song title (not read)
//   20    N records of 30 bytes: 22-byte name, sample length in words,
//         finetune (ignored), volume, repeat start in words, repeat length
//         in words. N = 31 when bytes 1080..1083 read "M.K.", "FLT4" or
//         "FLT8", else 15.
//   20+30N        song length, restart position (skipped), 128 order entries
//   1084 or 600   P patterns of 64 rows x 4 channels x 4 bytes, where P is
//                 one more than the highest pattern among the played orders
//   then          each instrument's sample at four bits per sample, two to a
//                 byte, the earlier sample in the high nibble
//
// A stored cell is: byte 0 instrument bits 7..4 and period bits 11..8,
// byte 1 period bits 7..0, byte 2 instrument bits 3..0 and the effect,
// byte 3 the parameter. Loaded, it becomes note (-12..23, 127 = none),
// instrument, effect, parameter.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace music {

// Periods in ascending order; note n is PeriodTable[23 - n].
constexpr std::array<uint16_t, 36> PeriodTable = {
    113, 120, 127, 135, 143, 151, 160, 170, 180, 190, 202, 214, 226, 240, 254, 269, 285, 302,
    320, 339, 360, 381, 404, 428, 453, 480, 508, 538, 570, 604, 640, 678, 720, 762, 808, 856};
constexpr int8_t kNoNote = 127;
constexpr uint16_t NotePeriod(int note) { return PeriodTable[size_t(23 - note)]; }

constexpr int kInstruments = 31;
constexpr int kPatternBytes = 1024;
// Pattern data and every sample must fit one paragraph block of under
// 64 KB, header paragraph included: 63 patterns, 65503 sample bytes.
constexpr int kMaxPatterns = 63;
constexpr uint32_t kMaxSampleLength = 65503;

#pragma pack(push, 1)
// The ModuleRecord as it lies at offset 0 of its block (26 paragraphs).
struct ModuleRecord {
  uint16_t PatternBlock;
  uint16_t SampleBlock[kInstruments];  // 0 = no sample
  uint16_t SampleLength[kInstruments];
  uint16_t RepeatStart[kInstruments];
  uint16_t RepeatLength[kInstruments];  // 0 = does not loop
  uint8_t SampleVolume[kInstruments];
  uint8_t SongLength;
  uint8_t OrderTable[128];
};
#pragma pack(pop)
static_assert(sizeof(ModuleRecord) <= 26 * 16);
constexpr uint16_t kModuleRecordParagraphs = 26;

// Why an entry was refused. Every refusal is of the whole module.
enum class ModuleStatus {
  Ok = 0,
  Truncated,          // the entry ends before its patterns or samples do
  BadSongLength,      // song length 0 or above 128
  TooManyPatterns,    // the played orders name a pattern above 62
  SampleTooLong,      // a sample that does not fit one block
  LoopOutsideSample,  // a loop that ends past its sample
  BadInstrument,      // a cell names an instrument above 31
};
const char* ModuleStatusText(ModuleStatus status);

// A module decoded from its entry, in the form it takes in memory.
struct DecodedModule {
  int instrument_records = 0;  // 15 or 31
  std::array<uint16_t, kInstruments> sample_length{};
  std::array<uint16_t, kInstruments> repeat_start{};
  std::array<uint16_t, kInstruments> repeat_length{};
  std::array<uint8_t, kInstruments> sample_volume{};
  uint8_t song_length = 0;
  std::array<uint8_t, 128> order_table{};
  int pattern_count = 0;
  std::vector<uint8_t> patterns;  // pattern_count x 1024 converted cells
  std::array<std::vector<int8_t>, kInstruments> samples;  // expanded (and halved)
};

// The note number of a period: only an exact match in PeriodTable gives a
// note, anything else (finetuned periods, 0) gives kNoNote.
int8_t PeriodToNote(uint16_t period);
// A stored cell converted in place.
void ConvertCell(uint8_t cell[4]);
// Packed samples to signed bytes: out has 2 x packed.size() bytes.
void ExpandSamples(std::span<const uint8_t> packed, int8_t* out, bool halve);

// Decodes a whole entry; nothing is trusted. Bytes behind the last sample
// are ignored.
ModuleStatus DecodeModule(std::span<const uint8_t> entry, bool halve, DecodedModule& out);
// The number of entry bytes a module can need at most.
constexpr uint32_t kMaxEntryBytes = 1084 + kMaxPatterns * kPatternBytes + kInstruments * (kMaxSampleLength / 2);

// Puts a decoded module into paragraph blocks (the record, the patterns,
// one block per sample, in that order); returns the module handle.
uint16_t StoreModule(const DecodedModule& decoded);
// Loads `name` with its extension replaced by "4md" from the current bank
// when SoundDevice selects the Sound Blaster. `module` gets the record's
// block handle, or 0 when the entry was refused (nothing is then played and
// no memory is taken).
void LoadModule(std::string_view name, uint16_t& module, bool halve);
// The record of a loaded module.
ModuleRecord& Record(uint16_t module);
// The status of the last LoadModule that opened an entry.
extern ModuleStatus LastLoadStatus;

void ResetModuleState();

}  // namespace music

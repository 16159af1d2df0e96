// The module entry form: a four-channel module in the bank's ".4md" form,
// and the ModuleRecord it is loaded into. Pure code over bytes: the loader
// reads the entry's parts through the bank reader straight into its blocks
// and converts them there with these functions.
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
//
// Contract. Nothing in the entry is trusted: DecodeModuleHeader refuses an
// entry whose song length, patterns or samples break the limits the blocks
// give before any pattern or sample byte is needed, and cuts a loop that
// ends past its sample back to the sample's end; ConvertPatterns refuses a
// cell that names an instrument above 31. An entry too short for what its
// header announces is played with zeros for what it does not hold, and
// bytes behind the last sample are never read, so the entry's size bounds
// nothing. No function reads or writes outside the spans it is given.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

// Periods in ascending order; note n is PeriodTable[23 - n]. The converter,
// the sequencer and the loader all use this one table.
inline constexpr std::array<uint16_t, 36> PeriodTable = {
    113, 120, 127, 135, 143, 151, 160, 170, 180, 190, 202, 214, 226, 240, 254, 269, 285, 302,
    320, 339, 360, 381, 404, 428, 453, 480, 508, 538, 570, 604, 640, 678, 720, 762, 808, 856};
inline constexpr int kLowestNote = -12;
inline constexpr int kHighestNote = 23;
inline constexpr int8_t kNoNote = 127;
constexpr uint16_t NotePeriod(int note) { return PeriodTable[size_t(kHighestNote - note)]; }

inline constexpr int kInstruments = 31;
inline constexpr int kPatternBytes = 1024;
// Pattern data and every sample must fit one paragraph block of under
// 64 KB, header paragraph included: 63 patterns, 65503 sample bytes.
inline constexpr int kMaxPatterns = 63;
inline constexpr uint32_t kMaxSampleLength = 65503;
// The bytes the header decode needs: up to and including the signature.
inline constexpr size_t kModuleHeaderBytes = 1084;
// The number of entry bytes a module can need at most (a loader reads no
// more, whatever the entry's size).
inline constexpr uint32_t kMaxEntryBytes =
    kModuleHeaderBytes + kMaxPatterns * kPatternBytes + kInstruments * (kMaxSampleLength / 2);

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
inline constexpr uint16_t kModuleRecordParagraphs = 26;
static_assert(sizeof(ModuleRecord) <= kModuleRecordParagraphs * 16);

// Why an entry was refused. Every refusal is of the whole module.
enum class ModuleStatus {
  Ok = 0,
  Truncated,          // the entry ends before its patterns or samples do;
                      // a loader plays it, zeros for what is missing
  BadSongLength,      // song length 0 or above 128
  TooManyPatterns,    // the played orders name a pattern above 62
  SampleTooLong,      // a sample that does not fit one block
  BadInstrument,      // a cell names an instrument above 31
};
const char* ModuleStatusText(ModuleStatus status);

// Where the parts of an entry lie, from its header.
struct ModuleLayout {
  int instrument_records = 0;  // 15 or 31
  int pattern_count = 0;       // P
  uint32_t pattern_offset = 0; // 1084 or 600
  uint32_t sample_offset = 0;  // behind the patterns
  uint32_t entry_bytes = 0;    // the bytes the module needs, samples included
  uint32_t PatternBytes() const { return uint32_t(pattern_count) * kPatternBytes; }
};

// The number of instrument records the four signature bytes at 1080 give.
int InstrumentRecords(std::span<const uint8_t, 4> signature);

// Decodes the first kModuleHeaderBytes of an entry of `entry_size` bytes
// (an entry shorter than that: its bytes, then zeros): fills the record's
// SampleLength, RepeatStart, RepeatLength, SampleVolume (records 0..N-1; the
// others are left as they are), SongLength and OrderTable, and `layout`.
// The block handles are not touched. A loop that ends past its sample is cut
// back to the sample's end (and dropped when under 10 words are left), as
// the converter cuts it. A `head` shorter than kModuleHeaderBytes is
// Truncated with nothing decoded; an entry too short for its patterns and
// samples is Truncated with the record and the layout complete (tested
// last), which a loader that zeros what is missing plays.
ModuleStatus DecodeModuleHeader(std::span<const uint8_t> head, uint64_t entry_size, ModuleRecord& record,
                                ModuleLayout& layout);

// The note number of a period: only an exact match in PeriodTable gives a
// note, anything else (finetuned periods, 0) gives kNoNote.
int8_t PeriodToNote(uint16_t period);
// A stored cell converted in place.
void ConvertCell(std::span<uint8_t, 4> cell);
// Every cell of the pattern data converted in place; BadInstrument (and the
// rest left as stored) at the first cell that names an instrument above 31.
ModuleStatus ConvertPatterns(std::span<uint8_t> patterns);

// The instrument of a stored cell: byte 0's high nibble, byte 2's high one.
constexpr uint8_t StoredInstrument(const uint8_t* cell) { return uint8_t((cell[0] & 0xF0) | cell[2] >> 4); }
// Whether the stored pattern data names only instruments 0..31.
ModuleStatus CheckPatterns(std::span<const uint8_t> stored);
// The whole check the loader makes, over an entry in memory (the converter
// checks what it writes with it): Ok when the loader takes the module, a
// short one included.
ModuleStatus CheckModule(std::span<const uint8_t> entry);

// Packed samples to signed bytes: out has 2 x packed.size() bytes. With
// `halve`, each value is divided by 2, truncated toward zero.
void ExpandSamples(std::span<const uint8_t> packed, std::span<int8_t> out, bool halve);
// The same in place: the packed bytes fill the first half of `block`, which
// holds the expanded sample afterwards. It runs from the back, so no byte
// is overwritten before it has been read.
void ExpandSamplesInPlace(std::span<uint8_t> block, bool halve);

}  // namespace formats

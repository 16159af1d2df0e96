// The module entry decoded from its bytes alone, with no bank and no memory
// blocks, so that the converter tool checks what it writes by the loader's
// own rules.
#include "music/module.h"

#include <algorithm>
#include <cstring>

namespace music {

namespace {

uint16_t BigEndianWord(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

}  // namespace

const char* ModuleStatusText(ModuleStatus status) {
  switch (status) {
    case ModuleStatus::Ok: return "ok";
    case ModuleStatus::Truncated: return "the entry is truncated";
    case ModuleStatus::BadSongLength: return "the song length is not 1..128";
    case ModuleStatus::TooManyPatterns: return "more than 63 patterns";
    case ModuleStatus::SampleTooLong: return "a sample does not fit one block";
    case ModuleStatus::LoopOutsideSample: return "a loop ends past its sample";
    case ModuleStatus::BadInstrument: return "a cell names an instrument above 31";
  }
  return "?";
}

// PeriodTable rises with the index while notes fall, so index 0 is note 23 and index 12 is note
// 11. Only an exact match counts: a period that lies between two entries gives kNoNote, the same
// as period 0.
int8_t PeriodToNote(uint16_t period) {
  if (period == 0) return kNoNote;
  int low = 0, high = int(PeriodTable.size()) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    if (period > PeriodTable[size_t(middle)]) {
      low = middle + 1;
    } else if (period < PeriodTable[size_t(middle)]) {
      high = middle - 1;
    } else {
      return int8_t(23 - middle);
    }
  }
  return kNoNote;
}

// Rewrites a cell in place as note, instrument, effect, parameter. Bytes 11 AC 2C 20 hold period
// 1ACh (428), instrument 12h (18), effect Ch and parameter 20h. Period and instrument are both
// taken out before cell[0] is overwritten, since each needs half of that byte.
void ConvertCell(uint8_t cell[4]) {
  uint16_t period = uint16_t((cell[0] & 0x0F) << 8 | cell[1]);
  uint8_t instrument = uint8_t((cell[0] & 0xF0) | cell[2] >> 4);
  cell[0] = uint8_t(PeriodToNote(period));
  cell[1] = instrument;
  cell[2] = cell[2] & 0x0F;
}

// Each packed byte holds two signed 4-bit samples, high half first, each moved to the top of its
// own byte: 7Fh gives 112 and -16, or 56 and -8 when halved. `out` must have room for twice the
// packed size.
void ExpandSamples(std::span<const uint8_t> packed, int8_t* out, bool halve) {
  for (size_t k = 0; k < packed.size(); ++k) {
    uint8_t b = packed[k];
    int8_t first = int8_t(b & 0xF0);
    int8_t second = int8_t(uint8_t(b << 4));
    if (halve) {
      // Signed division truncates toward zero: -16 becomes -8, -128 becomes -64.
      first = int8_t(first / 2);
      second = int8_t(second / 2);
    }
    out[2 * k] = first;
    out[2 * k + 1] = second;
  }
}

// On any status but Ok, `out` holds only what was decoded up to the refusal.
ModuleStatus DecodeModule(std::span<const uint8_t> entry, bool halve, DecodedModule& out) {
  out = DecodedModule{};
  // 1084 is 20 + 31 * 30 + 2 + 128 + 4, the whole header with 31 instruments. It is asked of the
  // 15-instrument form too, so the signature can be read and the later `entry.size() - at` cannot
  // wrap.
  if (entry.size() < 1084) return ModuleStatus::Truncated;
  const uint8_t* signature = entry.data() + 1080;
  bool thirty_one = std::memcmp(signature, "M.K.", 4) == 0 || std::memcmp(signature, "FLT4", 4) == 0 ||
                    std::memcmp(signature, "FLT8", 4) == 0;
  int n = thirty_one ? 31 : 15;
  out.instrument_records = n;

  for (int i = 0; i < n; ++i) {
    const uint8_t* rec = entry.data() + 20 + 30 * i + 22;
    // Word counts are doubled in 16 bits, as the program does; a count of
    // 32768 words or more no longer fits and is refused below.
    uint32_t length = 2u * BigEndianWord(rec);
    uint32_t repeat_start = 2u * BigEndianWord(rec + 4);
    uint32_t repeat_length = 2u * BigEndianWord(rec + 6);
    // A loop of under 10 words (the usual one-word marker of a sample that
    // does not loop included) is no loop.
    if (repeat_length < 20) repeat_length = 0;
    if (length > kMaxSampleLength) return ModuleStatus::SampleTooLong;
    if (repeat_length != 0 && repeat_start + repeat_length > length) return ModuleStatus::LoopOutsideSample;
    out.sample_length[size_t(i)] = uint16_t(length);
    out.repeat_start[size_t(i)] = uint16_t(repeat_start);
    out.repeat_length[size_t(i)] = uint16_t(repeat_length);
    out.sample_volume[size_t(i)] = rec[3];
  }

  size_t song = size_t(20 + 30 * n);
  out.song_length = entry[song];
  if (out.song_length == 0 || out.song_length > 128) return ModuleStatus::BadSongLength;
  std::copy_n(entry.data() + song + 2, 128, out.order_table.begin());
  int highest = 0;
  // Only positions within the song count. Patterns are numbered from 0, so a highest number of 5
  // means six patterns are stored.
  for (int i = 0; i < out.song_length; ++i) highest = std::max<int>(highest, out.order_table[size_t(i)]);
  if (highest >= kMaxPatterns) return ModuleStatus::TooManyPatterns;
  out.pattern_count = highest + 1;

  size_t at = song + 130 + (thirty_one ? 4 : 0);
  size_t pattern_bytes = size_t(out.pattern_count) * kPatternBytes;
  if (entry.size() - at < pattern_bytes) return ModuleStatus::Truncated;
  out.patterns.assign(entry.data() + at, entry.data() + at + pattern_bytes);
  for (size_t c = 0; c < pattern_bytes; c += 4) {
    ConvertCell(&out.patterns[c]);
    // The sequencer uses instrument - 1 as an index without a check of its own, so larger numbers
    // must be stopped here.
    if (out.patterns[c + 1] > 31) return ModuleStatus::BadInstrument;
  }
  at += pattern_bytes;

  // With 15 instruments the remaining lengths are still zero from the reset of `out`, and are
  // skipped.
  for (int i = 0; i < kInstruments; ++i) {
    // Lengths count unpacked samples, two to a stored byte: a length of 2000 takes 1000 bytes of
    // the entry.
    size_t packed = out.sample_length[size_t(i)] / 2;
    if (packed == 0) continue;
    if (entry.size() - at < packed) return ModuleStatus::Truncated;
    out.samples[size_t(i)].resize(packed * 2);
    ExpandSamples(entry.subspan(at, packed), out.samples[size_t(i)].data(), halve);
    at += packed;
  }
  return ModuleStatus::Ok;
}

}  // namespace music

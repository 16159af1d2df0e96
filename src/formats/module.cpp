#include "formats/module.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace formats {

namespace {

uint16_t BigEndianWord(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

int8_t Expanded(uint8_t nibble, bool halve) {
  int8_t value = int8_t(uint8_t(nibble << 4));
  // Signed division truncates toward zero: -16 becomes -8, -128 becomes -64.
  return halve ? int8_t(value / 2) : value;
}

}  // namespace

const char* ModuleStatusText(ModuleStatus status) {
  switch (status) {
    case ModuleStatus::Ok: return "ok";
    case ModuleStatus::Truncated: return "the entry is truncated";
    case ModuleStatus::BadSongLength: return "the song length is not 1..128";
    case ModuleStatus::TooManyPatterns: return "more than 63 patterns";
    case ModuleStatus::SampleTooLong: return "a sample does not fit one block";
    case ModuleStatus::BadInstrument: return "a cell names an instrument above 31";
  }
  return "?";
}

int InstrumentRecords(std::span<const uint8_t, 4> signature) {
  for (const char* known : {"M.K.", "FLT4", "FLT8"})
    if (std::memcmp(signature.data(), known, 4) == 0) return 31;
  return 15;
}

ModuleStatus DecodeModuleHeader(std::span<const uint8_t> head, uint64_t entry_size, ModuleRecord& record,
                                ModuleLayout& layout) {
  layout = ModuleLayout{};
  if (head.size() < kModuleHeaderBytes) return ModuleStatus::Truncated;
  const int n = InstrumentRecords(head.subspan(1080).first<4>());
  const bool thirty_one = n == 31;
  layout.instrument_records = n;

  uint64_t sample_bytes = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t* rec = head.data() + 20 + 30 * i + 22;
    // Word counts are doubled in 16 bits, as the program does; a count of
    // 32768 words or more no longer fits and is refused below.
    uint32_t length = 2u * BigEndianWord(rec);
    uint32_t repeat_start = 2u * BigEndianWord(rec + 4);
    uint32_t repeat_length = 2u * BigEndianWord(rec + 6);
    // A loop of under 10 words (the usual one-word marker of a sample that
    // does not loop included) is no loop.
    if (repeat_length < 20) repeat_length = 0;
    if (length > kMaxSampleLength) return ModuleStatus::SampleTooLong;
    if (repeat_length != 0 && repeat_start + repeat_length > length) {
      // A loop past the sample's end is cut back to it, as the converter
      // cuts it; what is left of it under 10 words is no loop.
      repeat_start = std::min(repeat_start, length);
      repeat_length = length - repeat_start;
      if (repeat_length < 20) repeat_length = 0;
    }
    record.SampleLength[i] = uint16_t(length);
    record.RepeatStart[i] = uint16_t(repeat_start);
    record.RepeatLength[i] = uint16_t(repeat_length);
    record.SampleVolume[i] = rec[3];
    sample_bytes += length / 2;
  }

  size_t song = size_t(20 + 30 * n);
  record.SongLength = head[song];
  if (record.SongLength == 0 || record.SongLength > 128) return ModuleStatus::BadSongLength;
  std::copy_n(head.data() + song + 2, 128, record.OrderTable);
  int highest = 0;
  for (int i = 0; i < record.SongLength; ++i) highest = std::max<int>(highest, record.OrderTable[i]);
  if (highest >= kMaxPatterns) return ModuleStatus::TooManyPatterns;
  layout.pattern_count = highest + 1;
  layout.pattern_offset = uint32_t(song + 130 + (thirty_one ? 4 : 0));
  layout.sample_offset = layout.pattern_offset + layout.PatternBytes();
  layout.entry_bytes = layout.sample_offset + uint32_t(sample_bytes);
  if (entry_size < layout.entry_bytes) return ModuleStatus::Truncated;
  return ModuleStatus::Ok;
}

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
      return int8_t(kHighestNote - middle);
    }
  }
  return kNoNote;
}

ModuleStatus CheckPatterns(std::span<const uint8_t> stored) {
  for (size_t c = 0; c + 4 <= stored.size(); c += 4)
    if (StoredInstrument(stored.data() + c) > kInstruments) return ModuleStatus::BadInstrument;
  return ModuleStatus::Ok;
}

ModuleStatus CheckModule(std::span<const uint8_t> entry) {
  std::array<uint8_t, kModuleHeaderBytes> head{};
  std::copy_n(entry.begin(), std::min(entry.size(), head.size()), head.begin());
  ModuleRecord record{};
  ModuleLayout layout;
  ModuleStatus status = DecodeModuleHeader(head, entry.size(), record, layout);
  if (status != ModuleStatus::Ok && status != ModuleStatus::Truncated) return status;
  // What the entry does not hold is zeros, which name no instrument.
  if (entry.size() <= layout.pattern_offset) return ModuleStatus::Ok;
  const size_t held = std::min<size_t>(layout.PatternBytes(), entry.size() - layout.pattern_offset);
  status = CheckPatterns(entry.subspan(layout.pattern_offset, held));
  // A cell the entry ends in is checked as the loader reads it, with zeros
  // for its missing bytes: its first byte alone can name an instrument.
  if (status == ModuleStatus::Ok && held % 4 != 0) {
    std::array<uint8_t, 4> cell{};
    std::copy_n(entry.data() + layout.pattern_offset + held - held % 4, held % 4, cell.begin());
    status = CheckPatterns(cell);
  }
  return status;
}

void ConvertCell(std::span<uint8_t, 4> cell) {
  uint16_t period = uint16_t((cell[0] & 0x0F) << 8 | cell[1]);
  uint8_t instrument = StoredInstrument(cell.data());
  cell[0] = uint8_t(PeriodToNote(period));
  cell[1] = instrument;
  cell[2] = cell[2] & 0x0F;
}

ModuleStatus ConvertPatterns(std::span<uint8_t> patterns) {
  for (size_t c = 0; c + 4 <= patterns.size(); c += 4) {
    std::span<uint8_t, 4> cell = patterns.subspan(c).first<4>();
    ConvertCell(cell);
    if (cell[1] > kInstruments) return ModuleStatus::BadInstrument;
  }
  return ModuleStatus::Ok;
}

void ExpandSamples(std::span<const uint8_t> packed, std::span<int8_t> out, bool halve) {
  size_t count = std::min(packed.size(), out.size() / 2);
  for (size_t k = 0; k < count; ++k) {
    out[2 * k] = Expanded(uint8_t(packed[k] >> 4), halve);
    out[2 * k + 1] = Expanded(uint8_t(packed[k] & 0x0F), halve);
  }
}

void ExpandSamplesInPlace(std::span<uint8_t> block, bool halve) {
  for (size_t k = block.size() / 2; k-- > 0;) {
    uint8_t b = block[k];
    block[2 * k + 1] = uint8_t(Expanded(uint8_t(b & 0x0F), halve));
    block[2 * k] = uint8_t(Expanded(uint8_t(b >> 4), halve));
  }
}

}  // namespace formats

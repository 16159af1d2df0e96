// The module entry form's decoders over arbitrary entries, without the
// player: the header decode describes only what its limits allow and agrees
// with the loader's whole check; the pattern check and the converter agree
// cell for cell; the two sample expansions give the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "formats/module.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using formats::ModuleStatus;
  const std::span<const uint8_t> entry(data, size);
  const bool halve = size > 0 && (data[size - 1] & 1);

  // The header as the loader reads it: the entry's first 1084 bytes, zeros
  // for what a short entry lacks.
  std::array<uint8_t, formats::kModuleHeaderBytes> head{};
  std::copy_n(entry.begin(), std::min(size, head.size()), head.begin());
  formats::ModuleRecord record{};
  formats::ModuleLayout layout;
  const ModuleStatus status = formats::DecodeModuleHeader(head, size, record, layout);
  const int n = formats::InstrumentRecords(std::span<const uint8_t, 4>(head.data() + 1080, 4));
  Check(n == 15 || n == 31);
  Check(layout.instrument_records == n);

  // A head cut short decodes nothing.
  formats::ModuleRecord unused{};
  formats::ModuleLayout short_layout;
  const size_t cut = size < head.size() ? size : head.size() - 1;
  Check(formats::DecodeModuleHeader(std::span<const uint8_t>(head.data(), cut), size, unused, short_layout) ==
        ModuleStatus::Truncated);
  Check(short_layout.pattern_count == 0 && short_layout.entry_bytes == 0);

  const ModuleStatus whole = formats::CheckModule(entry);
  if (status != ModuleStatus::Ok && status != ModuleStatus::Truncated) {
    Check(whole == status);
    return 0;
  }
  // Within the limits the blocks give.
  Check(record.SongLength >= 1 && record.SongLength <= 128);
  Check(layout.pattern_count >= 1 && layout.pattern_count <= formats::kMaxPatterns);
  Check(layout.pattern_offset == (n == 31 ? 1084u : 600u));
  Check(layout.sample_offset == layout.pattern_offset + layout.PatternBytes());
  uint32_t samples = 0;
  for (int i = 0; i < n; ++i) {
    Check(record.SampleLength[i] <= formats::kMaxSampleLength);
    if (record.RepeatLength[i] != 0)
      Check(record.RepeatLength[i] >= 20 && record.RepeatStart[i] + record.RepeatLength[i] <= record.SampleLength[i]);
    samples += record.SampleLength[i] / 2u;
  }
  Check(layout.entry_bytes == layout.sample_offset + samples);
  Check(layout.entry_bytes <= formats::kMaxEntryBytes);
  Check((status == ModuleStatus::Ok) == (size >= layout.entry_bytes));
  for (int i = 0; i < record.SongLength; ++i) Check(record.OrderTable[i] < layout.pattern_count);

  // The pattern data the entry holds, a cell it ends in completed with
  // zeros as the loader reads it: the check and the converter agree, and a
  // converted cell holds a note of the table and an instrument 0..31.
  std::vector<uint8_t> patterns;
  if (size > layout.pattern_offset)
    patterns.assign(data + layout.pattern_offset,
                    data + std::min<size_t>(size, layout.pattern_offset + layout.PatternBytes()));
  patterns.resize((patterns.size() + 3) / 4 * 4, 0);
  const ModuleStatus stored = formats::CheckPatterns(patterns);
  Check(whole == stored);
  std::vector<uint8_t> converted = patterns;
  Check(formats::ConvertPatterns(converted) == stored);
  if (stored == ModuleStatus::Ok) {
    for (size_t c = 0; c + 4 <= converted.size(); c += 4) {
      const int8_t note = int8_t(converted[c]);
      Check(note == formats::kNoNote || (note >= formats::kLowestNote && note <= formats::kHighestNote));
      Check(converted[c + 1] <= formats::kInstruments);
    }
  }

  // The samples behind the patterns, each expanded both ways.
  size_t at = layout.sample_offset;
  for (int i = 0; i < n && at < size; ++i) {
    const size_t packed = std::min<size_t>(record.SampleLength[i] / 2u, size - at);
    if (packed == 0) continue;
    std::vector<int8_t> out(2 * packed);
    formats::ExpandSamples(entry.subspan(at, packed), out, halve);
    std::vector<uint8_t> block(2 * packed);
    std::memcpy(block.data(), data + at, packed);
    formats::ExpandSamplesInPlace(block, halve);
    Check(std::memcmp(block.data(), out.data(), out.size()) == 0);
    at += packed;
  }
  return 0;
}

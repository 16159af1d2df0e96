/*
 * Turns a TestModule description into module bytes and takes an entry apart again. Encode writes
 * both forms, first the instrument records, then the orders, the cells and the samples; the forms
 * differ just in how samples are stored. DecodeModule goes the other way with the formats
 * functions, header first, because the layout found there says where patterns and samples lie.
 */
#include "support/module_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace test {

namespace {

// Writes the high byte first, as module files store words. Bits above the low 16 are dropped.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

bool HasThirtyOne(const std::string& signature) {
  return signature == "M.K." || signature == "FLT4" || signature == "FLT8" || signature == "M!K!" ||
         signature == "4CHN";
}

std::vector<uint8_t> Encode(const TestModule& song, bool packed) {
  const int n = song.records();
  // Samples are written for every instrument, so one without a record would leave data that no
  // header describes.
  if (int(song.instruments.size()) > n) throw std::invalid_argument("too many instruments");
  std::vector<uint8_t> out;
  std::string title = song.title;
  // The resize pads a short title with zeros and cuts a long one; the names below are treated
  // alike.
  title.resize(20, '\0');
  out.insert(out.end(), title.begin(), title.end());
  for (int i = 0; i < n; ++i) {
    ModuleInstrument empty;
    // Records past the given instruments come from the defaults: no sample, volume 64 and a repeat
    // length of one word.
    const ModuleInstrument& in = i < int(song.instruments.size()) ? song.instruments[size_t(i)] : empty;
    std::string name = in.name;
    name.resize(22, '\0');
    out.insert(out.end(), name.begin(), name.end());
    // A negative value means that the length is counted from the sample, so 64 samples give 32
    // words. An explicit 0 is stored as 0.
    uint32_t words = in.stored_length_words >= 0 ? uint32_t(in.stored_length_words) : uint32_t(in.sample.size() / 2);
    PutWord(out, words);
    out.push_back(in.finetune);
    out.push_back(in.volume);
    PutWord(out, in.repeat_start / 2);
    PutWord(out, in.repeat_length == 0 ? 1 : in.repeat_length / 2);
  }
  out.push_back(song.song_length);
  out.push_back(song.restart);
  std::vector<uint8_t> orders = song.orders;
  orders.resize(128, 0);
  out.insert(out.end(), orders.begin(), orders.end());
  // The signature lands at 20 + 31 * 30 + 2 + 128 = 1080. With 15 records nothing is written here
  // and the patterns start at 600.
  if (n == 31) out.insert(out.end(), song.signature.begin(), song.signature.begin() + 4);
  for (const auto& pattern : song.patterns) {
    for (const ModuleCell& cell : pattern) {
      // The instrument number is split over two bytes. Instrument 12h, period 428 (1ACh) and
      // effect Ch become 11h, ACh, 2Ch, followed by the parameter.
      out.push_back(uint8_t((cell.instrument & 0xF0) | ((cell.period >> 8) & 0x0F)));
      out.push_back(uint8_t(cell.period));
      out.push_back(uint8_t((cell.instrument & 0x0F) << 4 | (cell.effect & 0x0F)));
      out.push_back(cell.parameter);
    }
  }
  for (const auto& in : song.instruments) {
    if (packed) {
      // The samples 96 (60h) and -96 (A0h) become 6Ah. The casts to unsigned keep the sign from
      // spreading in the shift, and a last sample without a partner is dropped.
      for (size_t k = 0; k + 1 < in.sample.size(); k += 2)
        out.push_back(uint8_t((uint8_t(in.sample[k]) & 0xF0) | (uint8_t(in.sample[k + 1]) >> 4)));
    } else {
      for (int8_t s : in.sample) out.push_back(uint8_t(s));
    }
  }
  return out;
}

}  // namespace

// Adds empty patterns up to the one asked for. That can move the others, so do not keep the
// reference across a call that names a new pattern. Row 16, channel 0 is cell 64.
ModuleCell& TestModule::Cell(int pattern, int row, int channel) {
  if (pattern >= int(patterns.size())) patterns.resize(size_t(pattern + 1));
  return patterns[size_t(pattern)][size_t(row * 4 + channel)];
}

int TestModule::records() const { return HasThirtyOne(signature) ? 31 : 15; }

std::vector<uint8_t> ModuleEntry(const TestModule& song) { return Encode(song, true); }
std::vector<uint8_t> ModuleFile(const TestModule& song) { return Encode(song, false); }

TestModule TinyModule() {
  TestModule song;
  song.title = "tiny";
  ModuleInstrument square;
  square.name = "square";
  for (int i = 0; i < 64; ++i) square.sample.push_back(int8_t(i < 32 ? 96 : -96));
  square.volume = 48;
  square.repeat_start = 0;
  square.repeat_length = 64;
  ModuleInstrument ramp;
  ramp.name = "ramp";
  // Rises from -128 to -128 + 39 * 6 = 106, which still fits in a signed byte.
  for (int i = 0; i < 40; ++i) ramp.sample.push_back(int8_t(-128 + i * 6));
  ramp.volume = 64;
  song.instruments = {square, ramp};
  song.song_length = 1;
  song.orders = {0};
  const uint16_t notes[] = {428, 360, 320, 285};
  // The notes fall on rows 0, 16, 32 and 48.
  for (int k = 0; k < 4; ++k) song.Cell(0, 16 * k, 0) = ModuleCell{notes[k], 1, 0, 0};
  song.Cell(0, 8, 1) = ModuleCell{214, 2, 0xC, 40};
  song.Cell(0, 0, 2) = ModuleCell{0, 0, 0xF, 6};
  return song;
}

std::vector<uint8_t> TinyModuleEntry() { return ModuleEntry(TinyModule()); }

formats::ModuleStatus DecodeModule(std::span<const uint8_t> entry, bool halve, DecodedModule& out) {
  // Clears what an earlier call left. When a later step fails, out keeps the parts decoded up to
  // then.
  out = DecodedModule{};
  formats::ModuleRecord record{};
  formats::ModuleLayout layout;
  formats::ModuleStatus status = formats::DecodeModuleHeader(entry, entry.size(), record, layout);
  if (status != formats::ModuleStatus::Ok) return status;
  out.instrument_records = layout.instrument_records;
  for (int i = 0; i < formats::kInstruments; ++i) {
    out.sample_length[size_t(i)] = record.SampleLength[i];
    out.repeat_start[size_t(i)] = record.RepeatStart[i];
    out.repeat_length[size_t(i)] = record.RepeatLength[i];
    out.sample_volume[size_t(i)] = record.SampleVolume[i];
  }
  out.song_length = record.SongLength;
  std::copy(std::begin(record.OrderTable), std::end(record.OrderTable), out.order_table.begin());
  out.pattern_count = layout.pattern_count;
  auto patterns = entry.subspan(layout.pattern_offset, layout.PatternBytes());
  out.patterns.assign(patterns.begin(), patterns.end());
  // Converts the copy in out, so the entry itself is not altered.
  status = formats::ConvertPatterns(out.patterns);
  if (status != formats::ModuleStatus::Ok) return status;
  size_t at = layout.sample_offset;
  for (size_t i = 0; i < out.samples.size(); ++i) {
    // Lengths count expanded samples, two to a packed byte: a length of 64 takes 32 bytes of the
    // entry. Samples follow one another without gaps, so at moves on by that amount.
    const size_t packed = out.sample_length[i] / 2;
    out.samples[i].resize(packed * 2);
    formats::ExpandSamples(entry.subspan(at, packed), out.samples[i], halve);
    at += packed;
  }
  return status;
}

}  // namespace test

// Four-channel modules made by the tests: a small description turned into
// the bank's ".4md" entry form (4-bit packed samples) or a standard ".mod"
// file (8-bit samples) for independent players and the converter.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/module.h"

namespace test {

struct ModuleInstrument {
  std::string name;
  std::vector<int8_t> sample;  // an even number of 8-bit samples
  uint8_t volume = 64;
  uint8_t finetune = 0;
  // In bytes, stored as words. A repeat length of 0 is stored as the usual
  // one-word marker of a sample that does not loop.
  uint32_t repeat_start = 0;
  uint32_t repeat_length = 0;
  // When set, stored as is instead of sample.size() / 2 (to break limits).
  int32_t stored_length_words = -1;
};

struct ModuleCell {
  uint16_t period = 0;  // 0 = no note
  uint8_t instrument = 0;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

struct TestModule {
  std::string title = "test";
  // "M.K.", "FLT4", "FLT8", "M!K!" or "4CHN" give 31 instrument records and
  // the signature at 1080 (the menu's loader knows only the first three);
  // anything else 15 and no signature bytes at all.
  std::string signature = "M.K.";
  std::vector<ModuleInstrument> instruments;  // records 1..n, the rest empty
  uint8_t song_length = 1;
  std::vector<uint8_t> orders = {0};  // padded with zeros to 128
  uint8_t restart = 0;
  std::vector<std::array<ModuleCell, 256>> patterns;  // stored patterns, 64 rows x 4 channels

  ModuleCell& Cell(int pattern, int row, int channel);
  int records() const;
};

// The entry as the bank holds it: each sample's high four bits, two samples
// to a byte, the earlier one in the high nibble.
std::vector<uint8_t> ModuleEntry(const TestModule& song);
// The same module as a standard .mod file with 8-bit samples.
std::vector<uint8_t> ModuleFile(const TestModule& song);

// Instrument 1: a 64-byte square wave looping whole; instrument 2: a
// 40-byte one-shot ramp. One pattern of four notes on channel 0 and one on
// channel 1, speed 6.
TestModule TinyModule();
// The minimal data set's "INS.4MD": ModuleEntry(TinyModule()).
std::vector<uint8_t> TinyModuleEntry();

// An entry decoded into plain vectors with the formats library's module
// functions, the way the loader decodes it into its blocks: for looking at
// a module without a machine.
struct DecodedModule {
  int instrument_records = 0;  // 15 or 31
  std::array<uint16_t, formats::kInstruments> sample_length{};
  std::array<uint16_t, formats::kInstruments> repeat_start{};
  std::array<uint16_t, formats::kInstruments> repeat_length{};
  std::array<uint8_t, formats::kInstruments> sample_volume{};
  uint8_t song_length = 0;
  std::array<uint8_t, 128> order_table{};
  int pattern_count = 0;
  std::vector<uint8_t> patterns;  // pattern_count x 1024 converted cells
  std::array<std::vector<int8_t>, formats::kInstruments> samples;  // expanded (and halved)
};
formats::ModuleStatus DecodeModule(std::span<const uint8_t> entry, bool halve, DecodedModule& out);

}  // namespace test

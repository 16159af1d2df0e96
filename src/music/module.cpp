#include "music/module.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bank/bank.h"
#include "bank/fatal.h"
#include "hardware/memory.h"
#include "settings/settings.h"

namespace music {

ModuleStatus LastLoadStatus = ModuleStatus::Ok;

namespace {

bool IsSoundBlaster() {
  uint8_t device = settings::ConfigRecord.SoundDevice;
  return device == 2 || device == 3;
}

}  // namespace

ModuleRecord& Record(uint16_t module) { return *reinterpret_cast<ModuleRecord*>(hw::RealPointer(module, 0)); }

uint16_t StoreModule(const DecodedModule& decoded) {
  // The same blocks, in the same order, as loading straight from the entry:
  // the record, the patterns, then one block per sample.
  uint16_t module = bank::AllocParagraphs(kModuleRecordParagraphs);
  std::memset(hw::RealPointer(module, 0), 0, kModuleRecordParagraphs * 16);
  ModuleRecord& record = Record(module);
  for (int i = 0; i < decoded.instrument_records; ++i) {
    record.SampleLength[i] = decoded.sample_length[size_t(i)];
    record.RepeatStart[i] = decoded.repeat_start[size_t(i)];
    record.RepeatLength[i] = decoded.repeat_length[size_t(i)];
    record.SampleVolume[i] = decoded.sample_volume[size_t(i)];
  }
  record.SongLength = decoded.song_length;
  std::copy(decoded.order_table.begin(), decoded.order_table.end(), record.OrderTable);

  uint16_t patterns = bank::AllocParagraphs(uint16_t(decoded.pattern_count * (kPatternBytes / 16)));
  Record(module).PatternBlock = patterns;
  std::memcpy(hw::RealPointer(patterns, 0), decoded.patterns.data(), decoded.patterns.size());

  for (int i = 0; i < kInstruments; ++i) {
    uint16_t length = decoded.sample_length[size_t(i)];
    if (length == 0) continue;
    uint16_t block = bank::AllocParagraphs(uint16_t(length / 16 + 1));
    Record(module).SampleBlock[i] = block;
    std::memcpy(hw::RealPointer(block, 0), decoded.samples[size_t(i)].data(), length);
  }
  return module;
}

void LoadModule(std::string_view name, uint16_t& module, bool halve) {
  if (!IsSoundBlaster()) return;
  std::string entry_name(name);
  if (entry_name.size() >= 3) entry_name.resize(entry_name.size() - 3);
  entry_name += "4md";
  bank::OpenBankEntry(entry_name);

  // The whole entry is read and checked before any memory is taken, so a
  // damaged module is refused whole.
  std::vector<uint8_t> bytes;
  for (;;) {
    size_t have = bytes.size();
    if (have >= kMaxEntryBytes) break;
    uint16_t want = uint16_t(std::min<size_t>(0x8000, kMaxEntryBytes - have));
    bytes.resize(have + want);
    uint16_t got = bank::ReadBank(bytes.data() + have, want);
    bytes.resize(have + got);
    if (got < want) break;
  }
  bank::CloseBankEntry();

  DecodedModule decoded;
  LastLoadStatus = DecodeModule(bytes, halve, decoded);
  if (LastLoadStatus != ModuleStatus::Ok) {
    module = 0;
    return;
  }

  module = StoreModule(decoded);
}

void ResetModuleState() { LastLoadStatus = ModuleStatus::Ok; }

}  // namespace music

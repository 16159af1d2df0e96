#include "music/module.h"

#include <algorithm>
#include <array>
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

// The open bank entry, through the reader.
struct BankSource {
  int64_t Size() const { return bank::EntrySize; }
  void Seek(int32_t position) { bank::SeekBank(position); }
  void Skip(int16_t distance) { bank::SkipBank(distance); }
  uint16_t Read(void* buffer, uint16_t count) { return bank::ReadBank(buffer, count); }
};

// An entry in memory, read the same way.
struct ByteSource {
  std::span<const uint8_t> bytes;
  size_t position = 0;
  int64_t Size() const { return int64_t(bytes.size()); }
  void Seek(int32_t to) { position = size_t(to); }
  void Skip(int16_t distance) { position = size_t(int64_t(position) + distance); }
  uint16_t Read(void* buffer, uint16_t count) {
    size_t n = position < bytes.size() ? std::min<size_t>(count, bytes.size() - position) : 0;
    if (n) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return uint16_t(n);
  }
};

// The blocks of a module being loaded; a refused module gives them back.
struct Blocks {
  std::array<uint16_t, 2 + kInstruments> taken{};
  size_t count = 0;
  uint16_t Take(uint16_t paragraphs) { return taken[count++] = bank::AllocParagraphs(paragraphs); }
  void GiveBack() {
    while (count > 0) bank::FreeBlock(taken[--count]);
  }
};

uint16_t Refuse(ModuleStatus status, Blocks& blocks) {
  blocks.GiveBack();
  LastLoadStatus = status;
  return 0;
}

// `count` bytes into `to`, zeros for those the entry does not hold.
template <typename Source>
void ReadOrZero(Source& in, uint8_t* to, uint16_t count) {
  const uint16_t n = in.Read(to, count);
  std::memset(to + n, 0, size_t(count - n));
}

// The program's reads, in its order: the signature at 1080, each instrument
// record's 8 bytes behind its name, the song length, the order table, then
// the patterns and the samples straight into their blocks. The header's
// fields are gathered where they lie in the entry, so that the formats
// decoder sees them as stored, and the whole header is checked before any
// pattern or sample byte is read.
template <typename Source>
uint16_t Load(Source& in, bool halve) {
  Blocks blocks;
  std::array<uint8_t, formats::kModuleHeaderBytes> head{};
  in.Seek(1080);
  in.Read(head.data() + 1080, 4);
  const int records = formats::InstrumentRecords(std::span<const uint8_t>(head).subspan(1080).first<4>());
  in.Seek(20);
  for (int i = 0; i < records; ++i) {
    in.Skip(22);
    in.Read(head.data() + 20 + 30 * i + 22, 8);
  }
  const size_t song = size_t(20 + 30 * records);
  in.Read(head.data() + song, 1);
  in.Skip(1);  // the restart position
  in.Read(head.data() + song + 2, 128);
  if (records == 31) in.Skip(4);  // the signature

  const uint16_t module = blocks.Take(formats::kModuleRecordParagraphs);
  std::memset(hw::RealPointer(module, 0), 0, formats::kModuleRecordParagraphs * 16);
  formats::ModuleLayout layout;
  // An entry too short for what its header announces is played, with zeros
  // for what it does not hold (as the font, the frames and the glyphs are
  // drawn from a short entry); only the limits the blocks give refuse it.
  ModuleStatus status = formats::DecodeModuleHeader(head, uint64_t(std::max<int64_t>(in.Size(), 0)), Record(module), layout);
  if (status != ModuleStatus::Ok && status != ModuleStatus::Truncated) return Refuse(status, blocks);

  const uint16_t patterns = blocks.Take(uint16_t(layout.pattern_count * (kPatternBytes / 16)));
  Record(module).PatternBlock = patterns;
  const uint16_t pattern_bytes = uint16_t(layout.PatternBytes());
  ReadOrZero(in, hw::RealPointer(patterns, 0), pattern_bytes);
  status = formats::ConvertPatterns(std::span<uint8_t>(hw::RealPointer(patterns, 0), pattern_bytes));
  if (status != ModuleStatus::Ok) return Refuse(status, blocks);

  for (int i = 0; i < kInstruments; ++i) {
    const uint16_t length = Record(module).SampleLength[i];
    if (length == 0) continue;
    const uint16_t block = blocks.Take(uint16_t(length / 16 + 1));
    Record(module).SampleBlock[i] = block;
    const uint16_t packed = uint16_t(length / 2);
    ReadOrZero(in, hw::RealPointer(block, 0), packed);
    formats::ExpandSamplesInPlace(std::span<uint8_t>(hw::RealPointer(block, 0), length), halve);
  }
  LastLoadStatus = ModuleStatus::Ok;
  return module;
}

}  // namespace

ModuleRecord& Record(uint16_t module) { return *reinterpret_cast<ModuleRecord*>(hw::RealPointer(module, 0)); }

void LoadModule(std::string_view name, uint16_t& module, bool halve) {
  if (!IsSoundBlaster()) return;
  std::string entry_name(name);
  if (entry_name.size() >= 3) entry_name.resize(entry_name.size() - 3);
  entry_name += "4md";
  bank::OpenBankEntry(entry_name);
  BankSource source;
  module = Load(source, halve);
  bank::CloseBankEntry();
}

uint16_t LoadModuleBytes(std::span<const uint8_t> entry, bool halve) {
  ByteSource source{entry};
  return Load(source, halve);
}

void ResetModuleState() { LastLoadStatus = ModuleStatus::Ok; }

}  // namespace music

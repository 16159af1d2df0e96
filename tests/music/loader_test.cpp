// Module loading: the entry's layout, pattern conversion, sample expansion,
// the blocks a load takes, every refusal of a damaged entry, and the short
// entries and loops past their sample that are played.
#include <gtest/gtest.h>

#include <cstring>

#include "bank/bank.h"
#include "bank/fatal.h"
#include "hardware/memory.h"
#include "music/module.h"
#include "music/sound.h"
#include "settings/settings.h"
#include "support/dataset.h"
#include "support/module_fixture.h"
#include "support/support.h"

namespace {

using test::DecodedModule;
using test::DecodeModule;
using music::ModuleStatus;

test::ModuleInstrument Instrument(size_t bytes, uint8_t volume = 64) {
  test::ModuleInstrument in;
  // Byte i is i * 16 cut to eight bits, so its low four bits are 0 and packing to four bits loses
  // nothing. The tests can work out any loaded byte from its index: byte 1 is 16, byte 8 is -128,
  // and byte 16 is 0 again.
  for (size_t i = 0; i < bytes; ++i) in.sample.push_back(int8_t(i * 16));
  in.volume = volume;
  return in;
}

TEST(ModuleLayout, SignatureDecidesTheNumberOfRecordsAndWhereEverythingLies) {
  struct Case {
    const char* signature;
    int records;
  } cases[] = {{"M.K.", 31}, {"FLT4", 31}, {"FLT8", 31}, {"none", 15}};
  // FLT8 counts as a 31-record signature here, although the converter refuses such a file: the
  // loader uses the signature only to find the layout. With 31 records the patterns start at 1084,
  // with 15 at 600.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signature);
    test::TestModule song;
    song.signature = c.signature;
    song.instruments = {Instrument(32, 40)};
    song.instruments[0].finetune = 5;  // changes nothing
    song.song_length = 2;
    song.orders = {1, 0};
    song.Cell(0, 0, 0) = {428, 1, 0, 0};
    song.Cell(1, 63, 3) = {113, 1, 0xF, 3};
    auto entry = test::ModuleEntry(song);
    if (c.records == 15) {
      // Any other signature: no signature bytes at all, the song length at
      // 470, the order table at 472 and the patterns from 600.
      ASSERT_EQ(entry[470], 2);
      ASSERT_EQ(entry[472], 1);
    }
    // A 15-record entry needs 1084 bytes for the signature test; ours has
    // 600 + 2 patterns, far more.
    DecodedModule m;
    ASSERT_EQ(DecodeModule(entry, false, m), ModuleStatus::Ok);
    EXPECT_EQ(m.instrument_records, c.records);
    EXPECT_EQ(m.song_length, 2);
    EXPECT_EQ(m.pattern_count, 2);
    EXPECT_EQ(m.sample_length[0], 32);
    EXPECT_EQ(m.sample_volume[0], 40);
    EXPECT_EQ(m.patterns[0], 0);     // period 428 is note 0
    EXPECT_EQ(m.patterns[1], 1);
    // A pattern takes 64 rows of 16 bytes, 1024 in all, so this is the second pattern, its last
    // row, and 3 * 4 = 12 bytes in for channel 3. The effect lies two bytes further on.
    EXPECT_EQ(m.patterns[1024 + 63 * 16 + 12], 23);  // period 113, channel 3, row 63
    EXPECT_EQ(m.patterns[1024 + 63 * 16 + 14], 0xF);
    ASSERT_EQ(m.samples[0].size(), 32u);
    EXPECT_EQ(m.samples[0][1], 16);
  }
}

// The limit is 10 words: 18 bytes are 9 words and load as length 0, while 20 bytes are kept. The
// common stored value of one word, 2 bytes, also falls under it.
TEST(ModuleLayout, ShortRepeatLengthsMeanNoLoop) {
  struct Case {
    uint32_t repeat_bytes;
    uint16_t loaded;
  } cases[] = {{2, 0}, {18, 0}, {20, 20}, {100, 100}};
  for (const auto& c : cases) {
    test::TestModule song;
    song.instruments = {Instrument(100)};
    song.instruments[0].repeat_length = c.repeat_bytes;
    song.Cell(0, 0, 0) = {};
    DecodedModule m;
    ASSERT_EQ(DecodeModule(test::ModuleEntry(song), false, m), ModuleStatus::Ok);
    EXPECT_EQ(m.repeat_length[0], c.loaded) << c.repeat_bytes;
  }
}

TEST(ModuleLayout, PatternCountComesFromThePlayedOrdersOnly) {
  test::TestModule song;
  song.song_length = 3;
  // Only the first three orders are played. The highest of 0, 5 and 2 gives 5 + 1 = 6 patterns,
  // and the 9 and 60 behind the song length must not raise the count.
  song.orders = {0, 5, 2, 9, 60};
  song.Cell(5, 0, 0) = {};  // six patterns stored
  DecodedModule m;
  ASSERT_EQ(DecodeModule(test::ModuleEntry(song), false, m), ModuleStatus::Ok);
  EXPECT_EQ(m.pattern_count, 6);
}

// A stored cell splits the instrument between the high halves of bytes 0 and 2, with the 12-bit
// period in the rest of bytes 0 and 1. So 11 AC 2F 05 holds period 1ACh = 428, instrument 12h =
// 18, effect Fh and parameter 5. A period must match the table exactly: 429 and 424 become 127, no
// note, just as period 0 does.
TEST(ModuleLayout, CellConversion) {
  struct Case {
    uint8_t stored[4];
    uint8_t loaded[4];
  } cases[] = {
      {{0x11, 0xAC, 0x2F, 0x05}, {0, 18, 15, 5}},      // period 428, instrument 18
      {{0x03, 0x58, 0x00, 0x00}, {0xF4, 0, 0, 0}},     // period 856 is note -12
      {{0x00, 0x71, 0x1C, 0x40}, {23, 1, 12, 0x40}},   // period 113 is note 23
      {{0x01, 0xAD, 0x10, 0x00}, {127, 1, 0, 0}},      // 429 is in no table slot
      {{0x01, 0xA8, 0x10, 0x00}, {127, 1, 0, 0}},      // finetuned 424 neither
      {{0x00, 0x00, 0xFA, 0xFF}, {127, 15, 10, 0xFF}}, // no note
      {{0x0F, 0xFF, 0x00, 0x00}, {127, 0, 0, 0}},      // the largest period
  };
  for (const auto& c : cases) {
    uint8_t cell[4];
    std::memcpy(cell, c.stored, 4);
    // The conversion works in place, since both forms take four bytes. That is why the case is
    // copied first.
    formats::ConvertCell(cell);
    EXPECT_EQ(std::vector<uint8_t>(cell, cell + 4), std::vector<uint8_t>(c.loaded, c.loaded + 4));
  }
  // All 36 notes must survive the way to a period and back, which also shows that no two of them
  // share a period.
  for (int n = -12; n <= 23; ++n) EXPECT_EQ(formats::PeriodToNote(formats::NotePeriod(n)), n);
}

// The high half of a packed byte is the first sample, and each half becomes the top four bits of a
// signed byte: 7Fh gives 70h = 112 and F0h = -16. Halving divides these values by 2, keeping the
// sign.
TEST(ModuleLayout, SampleExpansionAndHalving) {
  struct Case {
    uint8_t packed;
    int8_t plain[2];
    int8_t halved[2];
  } cases[] = {{0x7F, {112, -16}, {56, -8}}, {0x80, {-128, 0}, {-64, 0}}, {0x19, {16, -112}, {8, -56}}};
  for (const auto& c : cases) {
    int8_t out[2];
    formats::ExpandSamples(std::span<const uint8_t>(&c.packed, 1), out, false);
    EXPECT_EQ(out[0], c.plain[0]);
    EXPECT_EQ(out[1], c.plain[1]);
    formats::ExpandSamples(std::span<const uint8_t>(&c.packed, 1), out, true);
    EXPECT_EQ(out[0], c.halved[0]);
    EXPECT_EQ(out[1], c.halved[1]);
  }
}

// Each refusal: the module is refused whole, whatever else is in it.
TEST(ModuleRefusal, EntriesBreakingTheLimits) {
  // A case can change the song before it is turned into bytes, the bytes afterwards, or both. An
  // empty entry counts as song length 0, because missing bytes read as zeros. A sample of 32768
  // words is 65536 bytes, which would wrap to 0 in 16 bits and so must be caught before it is cut
  // down.
  struct Case {
    const char* what;
    void (*song)(test::TestModule&);
    void (*entry)(std::vector<uint8_t>&);
    // In the case cut inside a cell, row 2 of channel 0 is cell 8, at byte 32 of the patterns. One
    // byte of it is kept, and its high half, 2, already makes the instrument 20h = 32. The zeros
    // filled in behind it cannot lower that.
    ModuleStatus status;
  } cases[] = {
      {"within the limits", nullptr, nullptr, ModuleStatus::Ok},
      {"song length 0", [](test::TestModule& s) { s.song_length = 0; }, nullptr,
       ModuleStatus::BadSongLength},
      {"song length 129", [](test::TestModule& s) { s.song_length = 129; }, nullptr,
       ModuleStatus::BadSongLength},
      {"64 patterns", [](test::TestModule& s) { s.orders = {63}; }, nullptr,
       ModuleStatus::TooManyPatterns},
      {"pattern 255 played", [](test::TestModule& s) { s.orders = {0, 255}; s.song_length = 2; }, nullptr,
       ModuleStatus::TooManyPatterns},
      {"sample of 32752 words", [](test::TestModule& s) { s.instruments[1].stored_length_words = 32752; }, nullptr,
       ModuleStatus::SampleTooLong},
      {"sample of 32768 words, 0 in 16 bits",
       [](test::TestModule& s) { s.instruments[1].stored_length_words = 32768; }, nullptr,
       ModuleStatus::SampleTooLong},
      {"instrument 32 in a cell", [](test::TestModule& s) { s.Cell(0, 63, 3).instrument = 32; }, nullptr,
       ModuleStatus::BadInstrument},
      {"instrument 255 in a cell", [](test::TestModule& s) { s.Cell(0, 1, 0).instrument = 255; }, nullptr,
       ModuleStatus::BadInstrument},
      {"an empty entry", nullptr, [](std::vector<uint8_t>& e) { e.clear(); }, ModuleStatus::BadSongLength},
      {"bytes behind the samples", nullptr, [](std::vector<uint8_t>& e) { e.resize(e.size() + 7, 0xEE); },
       ModuleStatus::Ok},
      {"as large as the largest module", nullptr,
       [](std::vector<uint8_t>& e) { e.resize(formats::kMaxEntryBytes, 0xEE); }, ModuleStatus::Ok},
      {"larger than any module can be: trailing bytes alone", nullptr,
       [](std::vector<uint8_t>& e) { e.resize(formats::kMaxEntryBytes + 1, 0xEE); }, ModuleStatus::Ok},
      {"four megabytes behind the samples", nullptr,
       [](std::vector<uint8_t>& e) { e.resize(4u << 20, 0xEE); }, ModuleStatus::Ok},
      // Short entries are played with zeros for what they lack (see
      // ModuleShortEntry); a refusal stays one however short the entry is.
      {"cut in the patterns", nullptr, [](std::vector<uint8_t>& e) { e.resize(1084 + 1000); }, ModuleStatus::Ok},
      {"cut in the last sample", nullptr, [](std::vector<uint8_t>& e) { e.pop_back(); }, ModuleStatus::Ok},
      {"cut in the patterns, instrument 32 before the cut",
       [](test::TestModule& s) { s.Cell(0, 2, 0).instrument = 32; },
       [](std::vector<uint8_t>& e) { e.resize(1084 + 100); }, ModuleStatus::BadInstrument},
      {"cut inside a cell whose first byte names instrument 32",
       [](test::TestModule& s) { s.Cell(0, 2, 0).instrument = 32; },
       [](std::vector<uint8_t>& e) { e.resize(1084 + 8 * 4 + 1); }, ModuleStatus::BadInstrument},
      {"cut in the patterns, 64 patterns", [](test::TestModule& s) { s.orders = {63}; },
       [](std::vector<uint8_t>& e) { e.resize(1084 + 10); }, ModuleStatus::TooManyPatterns},
  };
  // The program's loader on a machine, and the pure check the converter
  // uses: both refuse the same entries, and a refused entry keeps no memory.
  test::ScratchDir dir;
  // All cases share this machine, so each one must give its memory back before the next starts.
  auto machine = test::FreshMachine(dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestModule song;
    song.instruments = {Instrument(64), Instrument(40)};
    song.instruments[0].repeat_start = 0;
    song.instruments[0].repeat_length = 64;  // a loop to the very end is fine
    song.Cell(0, 0, 0) = {428, 31, 0, 0};    // instrument 31 is the highest allowed
    // The song is changed after the valid defaults are set, so a case can overwrite them, while
    // anything it leaves alone stays within the limits.
    if (c.song) c.song(song);
    auto entry = test::ModuleEntry(song);
    if (c.entry) c.entry(entry);
    const uint32_t free_before = machine->heap.TotalFree();
    // An accepted module keeps its blocks. Releasing to this mark at the end of the round frees
    // them, whereas a refused module must already have returned everything by itself.
    const hw::FarPointer mark = hw::HeapMark();
    const uint16_t module = music::LoadModuleBytes(entry, true);
    EXPECT_EQ(music::LastLoadStatus, c.status) << music::ModuleStatusText(music::LastLoadStatus);
    EXPECT_EQ(formats::CheckModule(entry), c.status);
    EXPECT_EQ(module != 0, c.status == ModuleStatus::Ok);
    if (module == 0) {
      EXPECT_EQ(machine->heap.TotalFree(), free_before);
    }
    hw::HeapRelease(mark);
  }
}

// A short entry is played: what it does not hold is zeros, in the pattern
// block (empty cells once converted) and in the samples (silence).
TEST(ModuleShortEntry, WhatTheEntryDoesNotHoldIsZeros) {
  test::ScratchDir dir;
  auto machine = test::FreshMachine(dir.path());
  test::TestModule song;
  song.instruments = {Instrument(64), Instrument(40)};
  // Only channel 1 is filled, in every row, so a cell that is held can be told from an empty one
  // wherever the cut falls.
  for (int row = 0; row < 64; ++row) song.Cell(0, row, 1) = {428, 2, 0xC, 33};
  const auto whole = test::ModuleEntry(song);
  const size_t samples_at = 1084 + 1024;
  struct Case {
    const char* what;
    // The samples pack to 32 and 20 bytes, so losing one byte leaves 32 + 19. A cut 500 bytes into
    // the patterns keeps 500 / 4 = 125 whole cells and no sample data at all.
    size_t keep;          // entry bytes kept
    int pattern_cells;    // cells held whole
    size_t sample_bytes;  // packed sample bytes held
  } cases[] = {
      {"cut in the last sample", whole.size() - 1, 256, 32 + 19},
      {"cut between the samples", samples_at + 32, 256, 32},
      {"cut in the patterns", 1084 + 500, 125, 0},
      {"only the header", 1084, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const hw::FarPointer mark = hw::HeapMark();
    const uint16_t module = music::LoadModuleBytes(std::span(whole).first(c.keep), false);
    ASSERT_NE(module, 0) << music::ModuleStatusText(music::LastLoadStatus);
    const music::ModuleRecord& r = music::Record(module);
    // The lengths come from the header, which every case keeps whole. They stay at full size even
    // where the sample bytes are missing.
    EXPECT_EQ(r.SampleLength[0], 64);
    EXPECT_EQ(r.SampleLength[1], 40);
    for (int cell = 0; cell < 256; ++cell) {
      const uint8_t* at = hw::RealPointer(r.PatternBlock, uint16_t(cell * 4));
      const bool held = cell < c.pattern_cells;
      // Cells run across the four channels and then down the rows, so a remainder of 1 picks
      // channel 1.
      const bool ours = held && cell % 4 == 1;
      // A missing cell is four zero bytes before conversion. Its period 0 turns into the no-note
      // value, not into note 0, which is what period 428 gives.
      EXPECT_EQ(int8_t(at[0]), ours ? 0 : formats::kNoNote) << cell;
      EXPECT_EQ(at[1], ours ? 2 : 0) << cell;
      EXPECT_EQ(at[2], ours ? 0xC : 0) << cell;
      EXPECT_EQ(at[3], ours ? 33 : 0) << cell;
    }
    // Walks the 64 + 40 loaded samples as one run, because the packed bytes of the two instruments
    // lie directly behind each other. Two samples share a packed byte, hence k / 2: with 51 bytes
    // held, samples 102 and 103 are silent.
    for (size_t k = 0; k < 104; ++k) {
      const int i = k < 64 ? 0 : 1;
      const size_t byte = k < 64 ? k : k - 64;
      const bool held = k / 2 < c.sample_bytes;
      const int8_t want = held ? int8_t(byte * 16 & 0xF0) : 0;
      EXPECT_EQ(int8_t(hw::PeekByte(r.SampleBlock[i], uint16_t(byte))), want) << i << " " << byte;
    }
    hw::HeapRelease(mark);
  }
}

// A loop that ends past its sample is cut back to the sample's end, as the
// converter cuts it; under 10 words left is no loop. Both the loader and the
// converter's check take the module.
TEST(ModuleLoops, ALoopPastItsSampleIsCutBackToTheSamplesEnd) {
  test::ScratchDir dir;
  auto machine = test::FreshMachine(dir.path());
  struct Case {
    const char* what;
    size_t sample;
    uint32_t start, length;                    // bytes, as stored
    // The loaded length is what remains between the start and the sample's end, if that is less
    // than the stored length. From start 50 only 14 of 64 bytes are left, under the 20-byte
    // minimum, so the loop goes. 1FFFEh bytes is 65535 words, the largest value the stored field
    // can hold.
    uint16_t loaded_start, loaded_length;
  } cases[] = {
      {"to the very end", 64, 0, 64, 0, 64},
      {"one word past the end", 64, 2, 64, 2, 62},
      {"far past the end", 64, 20, 0x1FFFE, 20, 44},
      {"under 10 words left", 64, 50, 40, 50, 0},
      {"the start past the end", 64, 0x1FFFE, 20, 64, 0},
      {"on an empty sample", 0, 0, 40, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestModule song;
    song.instruments = {Instrument(c.sample)};
    song.instruments[0].repeat_start = c.start;
    song.instruments[0].repeat_length = c.length;
    song.Cell(0, 0, 0) = {428, 1, 0, 0};
    const auto entry = test::ModuleEntry(song);
    EXPECT_EQ(formats::CheckModule(entry), ModuleStatus::Ok);
    const hw::FarPointer mark = hw::HeapMark();
    const uint16_t module = music::LoadModuleBytes(entry, true);
    ASSERT_NE(module, 0) << music::ModuleStatusText(music::LastLoadStatus);
    EXPECT_EQ(music::Record(module).RepeatLength[0], c.loaded_length);
    // Without a loop the start is not compared with the table, but it still has to pass the bounds
    // check below.
    if (c.loaded_length) {
      EXPECT_EQ(music::Record(module).RepeatStart[0], c.loaded_start);
    }
    // Holds for every module taken, looped or not: start plus length never passes the sample's
    // end. The sum is made in 32 bits so that a wrapped 16-bit result cannot pass by accident.
    EXPECT_LE(uint32_t(music::Record(module).RepeatStart[0]) + music::Record(module).RepeatLength[0],
              music::Record(module).SampleLength[0]);
    hw::HeapRelease(mark);
  }
}

TEST(ModuleRefusal, LongestSampleThatFitsOneBlockIsTaken) {
  test::TestModule song;
  // By the block sizes checked in LoadModuleTest, 65502 bytes take 65502 / 16 + 2 = 4095
  // paragraphs. One word more would take 4096, which is 65536 bytes and no longer fits in 16 bits.
  // The loop covers the last 20 bytes, so its end is tested at the limit too.
  song.instruments = {Instrument(65502)};
  song.instruments[0].repeat_start = 65502 - 20;
  song.instruments[0].repeat_length = 20;
  song.Cell(0, 0, 0) = {};
  DecodedModule m;
  ASSERT_EQ(DecodeModule(test::ModuleEntry(song), false, m), ModuleStatus::Ok);
  EXPECT_EQ(m.sample_length[0], 65502);
}

// Loads through the bank file rather than from bytes in memory. A test installs its entry first
// and then asks for ins.mod, which is found under the bank name INS.4MD.
class LoadModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = test::FreshMachine(dir_.path());
    // These modules keep their state in globals, which would otherwise carry over from an earlier
    // test. The device and the bank are set after the resets, or they would be lost.
    music::ResetState();
    settings::ResetState();
    bank::ResetState();
    settings::ConfigRecord.SoundDevice = 2;
    bank::CurrentBank = "VORNE.-0";
  }
  void Install(const std::vector<uint8_t>& entry, const std::string& name = "INS.4MD") {
    dir_.Write("VORNE.-0", test::MakeBank({{name, entry}}));
  }
  // Declared before the machine, so it is destroyed after it: the directory outlives the machine
  // that works in it.
  test::ScratchDir dir_;
  std::unique_ptr<machine::Machine> machine_;
};

TEST_F(LoadModuleTest, TakesOneBlockForTheRecordThePatternsAndEachSample) {
  test::TestModule song;
  song.signature = "XXXX";  // 15 records
  // The second instrument is empty and stands between two real ones, to show that it takes no
  // block while the third keeps its own slot.
  song.instruments = {Instrument(100, 33), {}, Instrument(48)};
  song.instruments[0].repeat_start = 40;
  song.instruments[0].repeat_length = 60;
  song.song_length = 2;
  song.orders = {1, 1};
  song.Cell(1, 0, 0) = {428, 1, 0, 0};
  Install(test::ModuleEntry(song));
  const auto blocks_before = machine_->heap.blocks().size();
  // A value that is neither 0 nor expected from a load, so an untouched variable can be told from
  // a refusal, which stores 0.
  uint16_t module = 0xBEEF;
  music::LoadModule("ins.mod", module, false);
  ASSERT_NE(module, 0xBEEF);
  ASSERT_NE(module, 0);
  EXPECT_EQ(machine_->heap.blocks().size() - blocks_before, 4u);  // record, patterns, two samples

  const music::ModuleRecord& r = music::Record(module);
  EXPECT_EQ(bank::BlockAllocationSize(module), 27 * 16);
  // Each pattern is 1024 bytes, or 64 paragraphs, and one paragraph is added for the whole block.
  EXPECT_EQ(bank::BlockAllocationSize(r.PatternBlock), (2 * 64 + 1) * 16);
  EXPECT_EQ(r.SampleLength[0], 100);
  EXPECT_EQ(r.RepeatStart[0], 40);
  EXPECT_EQ(r.RepeatLength[0], 60);
  EXPECT_EQ(r.SampleVolume[0], 33);
  EXPECT_EQ(r.SampleBlock[1], 0);  // length 0: no block, the record still read
  // The size is rounded down to paragraphs and two are added: 100 bytes take 8 paragraphs. The
  // 48-byte sample divides evenly and still gets both, 5 in all.
  EXPECT_EQ(bank::BlockAllocationSize(r.SampleBlock[0]), (100 / 16 + 1 + 1) * 16);
  EXPECT_EQ(bank::BlockAllocationSize(r.SampleBlock[2]), (48 / 16 + 1 + 1) * 16);
  for (int i = 15; i < 31; ++i) EXPECT_EQ(r.SampleLength[i] | r.SampleBlock[i] | r.SampleVolume[i], 0) << i;
  EXPECT_EQ(r.SongLength, 2);
  EXPECT_EQ(hw::PeekByte(r.PatternBlock, 1024 + 1), 1);
  EXPECT_EQ(int8_t(hw::PeekByte(r.SampleBlock[0], 1)), 16);
  EXPECT_EQ(int8_t(hw::PeekByte(r.SampleBlock[2], 47)), int8_t(47 * 16 & 0xF0));
}

TEST_F(LoadModuleTest, RefusedEntryTakesNoMemoryAndGivesNoModule) {
  test::TestModule song;
  song.instruments = {Instrument(64)};
  // Instrument 40 is above the limit of 31. The cell is otherwise valid, so the status can only
  // come from the instrument.
  song.Cell(0, 0, 0) = {428, 40, 0, 0};
  Install(test::ModuleEntry(song));
  const uint32_t free_before = machine_->heap.TotalFree();
  uint16_t module = 0xBEEF;
  music::LoadModule("ins.mod", module, true);
  EXPECT_EQ(module, 0);
  EXPECT_EQ(music::LastLoadStatus, ModuleStatus::BadInstrument);
  EXPECT_EQ(machine_->heap.TotalFree(), free_before);
}

TEST_F(LoadModuleTest, ReadsTheHeaderFieldByFieldThenThePatternsAndSamplesIntoTheirBlocks) {
  machine::Options options;
  options.trace_path = (dir_ / "run.trace").string();
  machine_ = test::FreshMachine(dir_.path(), {}, options);
  test::TestModule song;
  song.signature = "XXXX";  // 15 records
  song.instruments = {Instrument(100), {}, Instrument(48)};
  song.Cell(0, 0, 0) = {428, 1, 0, 0};
  Install(test::ModuleEntry(song));
  uint16_t module = 0;
  music::LoadModule("ins.mod", module, false);
  ASSERT_NE(module, 0);
  // Ends the machine before its trace file is read.
  machine_.reset();
  // The numbers in the trace are hexadecimal, and the second one of a seek is 0 from the start or
  // 1 from the current position. 438h = 1080 is where a signature would be, and 14h = 20 skips the
  // title. Each 30-byte record is a skip of 16h = 22 bytes and a read of 8.
  std::vector<std::string> expected = {"seek 438 0", "read 4 -> 4", "seek 14 0"};
  for (int i = 0; i < 15; ++i) expected.insert(expected.end(), {"seek 16 1", "read 8 -> 8"});
  // After the song length one byte is skipped, then come the 128 orders, one pattern of 400h bytes
  // and the packed samples: 32h = 50 bytes for 100 samples, 18h = 24 for 48. The empty instrument
  // causes no read.
  expected.insert(expected.end(), {"read 1 -> 1", "seek 1 1", "read 80 -> 80", "read 400 -> 400", "read 32 -> 32",
                                   "read 18 -> 18"});
  EXPECT_EQ(test::EntryReads(dir_ / "run.trace"), std::vector<std::vector<std::string>>{expected});
}

TEST_F(LoadModuleTest, AModuleWithBytesBehindItIsLoadedAndThoseBytesAreNeverRead) {
  machine::Options options;
  options.trace_path = (dir_ / "run.trace").string();
  machine_ = test::FreshMachine(dir_.path(), {}, options);
  test::TestModule song;
  song.signature = "XXXX";  // 15 records
  song.instruments = {Instrument(64)};
  song.Cell(0, 0, 0) = {428, 1, 0, 0};
  auto entry = test::ModuleEntry(song);
  entry.resize(formats::kMaxEntryBytes + 1, 0xEE);  // larger than any module can need
  Install(entry);
  uint16_t module = 0;
  music::LoadModule("ins.mod", module, false);
  ASSERT_NE(module, 0) << music::ModuleStatusText(music::LastLoadStatus);
  EXPECT_EQ(int8_t(hw::PeekByte(music::Record(module).SampleBlock[0], 63)), int8_t(63 * 16 & 0xF0));
  machine_.reset();
  std::vector<std::string> expected = {"seek 438 0", "read 4 -> 4", "seek 14 0"};
  for (int i = 0; i < 15; ++i) expected.insert(expected.end(), {"seek 16 1", "read 8 -> 8"});
  // The last read is 20h = 32 bytes, the 64 samples packed, and nothing follows it.
  expected.insert(expected.end(), {"read 1 -> 1", "seek 1 1", "read 80 -> 80", "read 400 -> 400", "read 20 -> 20"});
  EXPECT_EQ(test::EntryReads(dir_ / "run.trace"), std::vector<std::vector<std::string>>{expected});
}

TEST_F(LoadModuleTest, AShortEntryInTheBankIsPlayed) {
  test::TestModule song;
  song.instruments = {Instrument(64)};
  song.Cell(0, 0, 0) = {428, 1, 0, 0};
  auto entry = test::ModuleEntry(song);
  // Ten packed bytes are 20 samples, so samples 0 to 43 are held. Sample 44 would be C0h if it
  // were there, so the 0 found below proves the filling.
  entry.resize(entry.size() - 10);
  Install(entry);
  uint16_t module = 0;
  music::LoadModule("ins.mod", module, false);
  ASSERT_NE(module, 0) << music::ModuleStatusText(music::LastLoadStatus);
  EXPECT_EQ(music::LastLoadStatus, ModuleStatus::Ok);
  EXPECT_EQ(int8_t(hw::PeekByte(music::Record(module).SampleBlock[0], 43)), int8_t(43 * 16 & 0xF0));
  EXPECT_EQ(hw::PeekByte(music::Record(module).SampleBlock[0], 44), 0);
  EXPECT_FALSE(dir_.Exists("VORNE.$$$"));
}

// The variable must keep its old value, not become 0: with these devices a load returns before it
// touches its result.
TEST_F(LoadModuleTest, NothingHappensWithoutTheSoundBlaster) {
  // No bank at all: opening an entry would end the program.
  for (uint8_t device : {0, 1, 4}) {
    settings::ConfigRecord.SoundDevice = device;
    uint16_t module = 0xBEEF;
    music::LoadModule("ins.mod", module, true);
    EXPECT_EQ(module, 0xBEEF);
  }
}

}  // namespace

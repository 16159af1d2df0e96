// The bank layout: header decoding, the whole-bank scan over damaged data,
// the entry writer and the 8.3 name rule.
#include "support/bank_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using formats::BankStop;

// Builds a raw entry header: name length at byte 5, name at 6 to 17, packed size at 18 and
// unpacked size at 22, both little-endian. The length is passed apart from the name so that a case
// can make the two disagree.
std::array<uint8_t, 26> Header(uint8_t name_length, std::string_view name, int32_t packed, int32_t unpacked) {
  std::array<uint8_t, 26> h{};
  h[5] = name_length;
  for (size_t i = 0; i < name.size() && i < 12; ++i) h[6 + i] = static_cast<uint8_t>(name[i]);
  for (int i = 0; i < 4; ++i) {
    // The cast to unsigned comes before the shift so that negative sizes keep their bit pattern:
    // -1 becomes four FF bytes, and 0x01020304 becomes 04 03 02 01.
    h[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(packed) >> (8 * i));
    h[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(unpacked) >> (8 * i));
  }
  return h;
}

// Joins the parts in order, without padding, into one bank image.
std::vector<uint8_t> Bytes(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The same header as a vector, so that Bytes can join it with packed data.
std::vector<uint8_t> HeaderBytes(uint8_t length, std::string_view name, int32_t packed, int32_t unpacked) {
  const auto h = Header(length, name, packed, unpacked);
  return {h.begin(), h.end()};
}

TEST(EntryHeader, DecodesTheLayoutAndRejectsImpossibleValues) {
  struct Case {
    const char* what;
    std::array<uint8_t, 26> bytes;
    bool valid;
    std::string name;
    int32_t packed, unpacked;
  };
  // Length 5 must cut the full 12-byte name field down to "AB.CD".
  auto with_junk = Header(5, "AB.CDxxxxxxx", 0x01020304, 0x7FFFFFFF);
  for (int i = 0; i < 5; ++i) with_junk[i] = 0xEE;  // bytes 0..4 mean nothing
  const Case cases[] = {
      {"name tail and bytes 0..4 ignored", with_junk, true, "AB.CD", 0x01020304, 0x7FFFFFFF},
      {"empty name", Header(0, "JUNK", 0, 0), true, "", 0, 0},
      {"twelve characters", Header(12, "ABCDEFGH.IJK", 7, 9), true, "ABCDEFGH.IJK", 7, 9},
      {"name length 13", Header(13, "ABCDEFGH.IJK", 7, 9), false, "", 0, 0},
      {"name length 255", Header(255, "A", 7, 9), false, "", 0, 0},
      {"packed size -1", Header(1, "A", -1, 9), false, "", 0, 0},
      {"packed size INT32_MIN", Header(1, "A", std::numeric_limits<int32_t>::min(), 9), false, "", 0, 0},
      {"unpacked size -1", Header(1, "A", 7, -1), false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto header = formats::ParseEntryHeader(c.bytes);
    // Has to be an ASSERT: the valid cases dereference the optional below.
    ASSERT_EQ(header.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(header->Name(), c.name);
    EXPECT_EQ(header->packed_size, c.packed);
    EXPECT_EQ(header->unpacked_size, c.unpacked);
  }
}

TEST(EntryHeader, WriteEntryLaysOutHeaderThenData) {
  const std::vector<uint8_t> packed = {0, 6, 0xAA, 0xBB};
  // The packed size is not passed in; the 4 in the expected bytes is the length of `packed`.
  // 0x12345 is stored as 45 23 01 00, and the whole entry takes 26 + 4 = 30 bytes.
  const auto entry = test::WriteEntry("FONT-D.FNT", packed, 0x12345);
  const std::vector<uint8_t> expected = {
      0, 0, 0, 0, 0, 10, 'F', 'O', 'N', 'T', '-', 'D', '.', 'F', 'N', 'T', 0, 0,
      4, 0, 0, 0, 0x45, 0x23, 0x01, 0, 0, 6, 0xAA, 0xBB};
  EXPECT_EQ(entry, expected);
  // And it reads back as one intact entry.
  const auto parsed = test::ParseBank(entry);
  ASSERT_TRUE(parsed.Intact());
  ASSERT_EQ(parsed.entries.size(), 1u);
  EXPECT_EQ(parsed.entries[0].header.Name(), "FONT-D.FNT");
  EXPECT_EQ(std::vector<uint8_t>(parsed.entries[0].packed.begin(), parsed.entries[0].packed.end()), packed);
}

// One case for each limit: a name of 13 characters where 12 fit, a negative size, and 2^31, one
// more than a signed 32-bit field holds. The last is built as int64_t because the shift would not
// fit an int.
TEST(EntryHeader, WriteEntryRefusesWhatTheHeaderCannotHold) {
  const std::vector<uint8_t> packed = {0, 6};
  EXPECT_THROW(test::WriteEntry("ABCDEFGHI.JKL", packed, 1), std::invalid_argument);
  EXPECT_THROW(test::WriteEntry("A", packed, -1), std::invalid_argument);
  EXPECT_THROW(test::WriteEntry("A", packed, int64_t{1} << 31), std::invalid_argument);
}

// Two good entries, then whatever the case appends.
TEST(ParseBank, StopsSafelyAtDamage) {
  const auto good = Bytes({HeaderBytes(1, "A", 3, 10), {1, 2, 3}, HeaderBytes(1, "B", 0, 0)});
  // Where the appended bytes begin: 26 + 3 for entry A and 26 + 0 for entry B, so 55.
  const size_t third = good.size();
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;
    BankStop stop;
    size_t entries;
    // For a damaged entry this is the start of its header, not the place where the data ran out.
    // The intact third entry ends at 55 + 26 + 4 = 85.
    size_t stop_offset;
  };
  // Packed size -26 would cancel the header's own 26 bytes and leave a scan that accepted it on
  // the same spot. INT32_MAX added to offset 81 no longer fits 32 signed bits.
  const Case cases[] = {
      {"nothing more", {}, BankStop::End, 2, third},
      {"a header cut short", std::vector<uint8_t>(25, 0), BankStop::TruncatedHeader, 2, third},
      {"a single stray byte", {0}, BankStop::TruncatedHeader, 2, third},
      {"name length 13", HeaderBytes(13, "X", 0, 0), BankStop::BadHeader, 2, third},
      {"negative packed size", HeaderBytes(1, "X", -26, 0), BankStop::BadHeader, 2, third},
      {"negative unpacked size", HeaderBytes(1, "X", 0, -5), BankStop::BadHeader, 2, third},
      {"packed size one past the end", Bytes({HeaderBytes(1, "X", 5, 0), {1, 2, 3, 4}}),
       BankStop::TruncatedData, 2, third},
      {"packed size that would wrap an offset", HeaderBytes(1, "X", std::numeric_limits<int32_t>::max(), 0),
       BankStop::TruncatedData, 2, third},
      {"packed size exactly to the end", Bytes({HeaderBytes(1, "X", 4, 0), {1, 2, 3, 4}}), BankStop::End,
       3, third + 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The parsed entries point into this buffer, so it has to outlive them.
    const auto bytes = Bytes({good, c.tail});
    const auto parsed = test::ParseBank(bytes);
    EXPECT_EQ(parsed.stop, c.stop);
    EXPECT_EQ(parsed.entries.size(), c.entries);
    EXPECT_EQ(parsed.stop_offset, c.stop_offset);
    for (const auto& e : parsed.entries) {
      // Whatever the damage, no entry's data may reach outside the bank, not even the empty data
      // of entry B.
      EXPECT_GE(e.packed.data(), bytes.data());
      EXPECT_LE(e.packed.data() + e.packed.size(), bytes.data() + bytes.size());
    }
    // When only the data is cut short, the header itself was readable and is kept, so the damaged
    // entry can still be named.
    if (c.stop == BankStop::TruncatedData) {
      ASSERT_TRUE(parsed.damaged_header.has_value());
      EXPECT_EQ(parsed.damaged_header->Name(), "X");
    }
  }
}

TEST(ParseBank, EmptyBankAndZeroSizedEntriesMakeProgress) {
  EXPECT_TRUE(test::ParseBank({}).Intact());
  EXPECT_TRUE(test::ParseBank({}).entries.empty());
  // A thousand entries with no packed data: every header still moves the
  // scan on by its own 26 bytes.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 1000; ++i) {
    const auto h = HeaderBytes(1, "Z", 0, 0);
    bytes.insert(bytes.end(), h.begin(), h.end());
  }
  // 26000 bytes of bare headers, which a scan advancing by packed size alone would never get
  // through.
  const auto parsed = test::ParseBank(bytes);
  EXPECT_TRUE(parsed.Intact());
  EXPECT_EQ(parsed.entries.size(), 1000u);
}

// The name asked for is raised to upper case and the stored name is compared as it stands. That is
// why "twice.dat" finds TWICE.DAT while an entry stored as "lower.dat" cannot be reached.
TEST(FindEntry, MatchesAsTheReaderDoes) {
  // The last entry stores ABCDEF with length 3, so its name is ABC.
  const auto bytes = Bytes({HeaderBytes(9, "TWICE.DAT", 1, 1), {0x11}, HeaderBytes(9, "TWICE.DAT", 1, 1), {0x22},
                            HeaderBytes(9, "lower.dat", 0, 0), HeaderBytes(12, "TERMINAL.PCX", 0, 0),
                            HeaderBytes(3, "ABCDEF", 0, 0)});
  const auto parsed = test::ParseBank(bytes);
  ASSERT_TRUE(parsed.Intact());
  const auto* twice = test::FindEntry(parsed, "twice.dat");
  // Stops here on null, since the next check reads through the pointer.
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->packed[0], 0x11) << "the first of two same-named entries wins";
  EXPECT_EQ(test::FindEntry(parsed, "lower.dat"), nullptr) << "a name stored in lower case is never found";
  EXPECT_NE(test::FindEntry(parsed, "terminal.pcx"), nullptr);
  EXPECT_EQ(test::FindEntry(parsed, "terminal.pc"), nullptr) << "a prefix is not a match";
  EXPECT_NE(test::FindEntry(parsed, "abc"), nullptr) << "only the first L name bytes count";
  EXPECT_EQ(test::FindEntry(parsed, "abcdef"), nullptr);
}

// The accepted names have one to eight characters, then at most one dot with up to three more; a
// bare trailing dot as in "A." passes. Path separators, drive colons, wildcards, blanks and
// control characters are refused, as is a leading dot.
TEST(EntryName, AcceptsPlainEightThreeNamesOnly) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"LUMATIX.PCX", true}, {"FONT-D.FNT", true}, {"ADVERT.1", true},   {"README", true},
      {"ABCDEFGH.IJK", true}, {"A.", true},        {"VORNE.$$$", true},  {"", false},
      {".", false},           {"..", false},       {"../X", false},      {".HIDDEN", false},
      {"ABCDEFGHI", false},   {"A.BCDE", false},   {"A.B.C", false},     {"SUB/X.TXT", false},
      {"SUB\\X.TXT", false},  {"C:X", false},      {"A B", false},       {"A\tB", false},
      {"A*.TXT", false},      {"A?", false},       {"X\x7F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(formats::IsEntryName(c.name), c.ok) << '"' << c.name << '"';
  // Needs the explicit length 3: built from the plain literal, the string would end at the NUL and
  // be the valid name "A".
  EXPECT_FALSE(formats::IsEntryName(std::string("A\0B", 3))) << "an embedded NUL";
}

}  // namespace

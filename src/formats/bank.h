// The bank file layout: entry headers, the scan over a whole bank, and the
// rule for the names entries are stored under. Pure code over bytes, shared
// by the program's entry reader, the bank tool, the fuzzers and the tests.
//
// Format notes.
//
//   A bank is a plain sequence of entries from offset 0 to the end of the
//   file: no file header, directory, count or trailer. Each entry is a
//   26-byte header followed directly by its packed data (one implode
//   stream); the next header starts at the byte after the packed data.
//
//     bytes  0..4   not interpreted (we write zeros)
//     byte   5      name length L, 0..12
//     bytes  6..17  name, 8.3 form, first L bytes significant, rest ignored
//     bytes 18..21  packed size, int32 little-endian: bytes of packed data
//     bytes 22..25  unpacked size, int32 little-endian
//
//   Names are compared byte for byte with an upper-cased request, so only
//   entries stored in upper case can be found; writers store names upper-
//   cased. The first entry of a name wins; later ones are never reached.
//
// Contract. Nothing here allocates but the short name strings; the scan
// never reads outside the span it is given and visits every byte at most
// once, whatever the bytes are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace formats {

inline constexpr size_t kEntryHeaderSize = 26;
inline constexpr size_t kMaxEntryNameLength = 12;

struct EntryHeader {
  uint8_t name_length = 0;
  char name[kMaxEntryNameLength] = {};
  int32_t packed_size = 0;
  int32_t unpacked_size = 0;

  // The first name_length bytes of the name (at most 12).
  std::string_view NameView() const;
  std::string Name() const { return std::string(NameView()); }
};

// The fields of one header as stored, unchecked: the name length may be over
// 12 and the sizes negative. The program's scan compares a header before it
// trusts its sizes, so it reads the fields this way.
EntryHeader DecodeEntryHeader(std::span<const uint8_t, kEntryHeaderSize> bytes);

// Decodes one header. nullopt when the name length is over 12 or either size
// is negative: such a header cannot start a valid entry.
std::optional<EntryHeader> ParseEntryHeader(std::span<const uint8_t, kEntryHeaderSize> bytes);

// The 26 bytes of a header, bytes 0..4 and the name's unused tail zero.
std::array<uint8_t, kEntryHeaderSize> EncodeEntryHeader(const EntryHeader& header);

// The header of an entry stored under `name` (as given) with these sizes;
// nullopt when the name is over 12 bytes or a size does not fit the
// header's signed 32-bit fields.
std::optional<EntryHeader> MakeEntryHeader(std::string_view name, uint64_t packed_size, int64_t unpacked_size);

// Where the header after the entry whose header starts at `at` begins, in a
// bank of `size` bytes: past the 26 header bytes and the packed data.
// nullopt when the packed size is negative (a step backwards) or runs past
// the end of the bank. Compared against what is left, never by adding to an
// offset, so a huge size cannot wrap around. The one step of every scan: the
// program's, which reads header by header from the file, and ScanAt's.
std::optional<uint64_t> NextEntryOffset(const EntryHeader& header, uint64_t at, uint64_t size);

// One complete entry of a scanned bank. `packed` points into the scanned span.
struct BankEntry {
  EntryHeader header;
  size_t header_offset = 0;
  std::span<const uint8_t> packed;
};

// Why a scan of a bank stopped.
enum class BankStop {
  End,              // the last entry ended exactly at the end of the data
  TruncatedHeader,  // fewer than 26 bytes were left for a header
  BadHeader,        // name length over 12, or a negative size
  TruncatedData,    // the packed size runs past the end of the data
};

struct ScanEnd {
  BankStop stop = BankStop::End;
  size_t offset = 0;  // where the damaged header starts (or the data's size)
  // The header at `offset` when it could be decoded (TruncatedData).
  std::optional<EntryHeader> damaged_header;
};

// One step of the scan: the entry at `offset`, or why there is none.
struct ScanStep {
  std::optional<BankEntry> entry;
  ScanEnd end;  // meaningful when `entry` is empty
};
ScanStep ScanAt(std::span<const uint8_t> bank, size_t offset);

// Scans a whole bank, calling visit(const BankEntry&) for each complete
// entry in order; visit may return false to stop early (the result is then
// End at the next entry's offset). Anything damaged is treated as the end
// of the bank.
template <typename Visit>
ScanEnd ScanBank(std::span<const uint8_t> bank, Visit&& visit) {
  size_t at = 0;
  for (;;) {
    ScanStep step = ScanAt(bank, at);
    if (!step.entry) return step.end;
    at = step.entry->header_offset + kEntryHeaderSize + step.entry->packed.size();
    if constexpr (std::is_same_v<decltype(visit(*step.entry)), bool>) {
      if (!visit(*step.entry)) return ScanEnd{BankStop::End, at, std::nullopt};
    } else {
      visit(*step.entry);
    }
  }
}

// A bank's scan kept whole: its complete entries in order, then why the
// scan stopped. The bank tool reports and unpacks from it; the tests take
// banks apart with it.
struct ParsedBank {
  std::vector<BankEntry> entries;  // the complete entries before the stop
  BankStop stop = BankStop::End;
  size_t stop_offset = 0;
  std::optional<EntryHeader> damaged_header;
  bool Intact() const { return stop == BankStop::End; }
};
ParsedBank ParseBank(std::span<const uint8_t> bank);

// A..Z for a..z, every other byte unchanged (the reader's own conversion).
char UpperCase(char c);
std::string UpperCaseName(std::string_view name);

// Whether a stored header names the entry asked for (`upper_name` already
// upper-cased): its first L bytes equal the request.
bool NameMatches(const EntryHeader& header, std::string_view upper_name);

// The first complete entry whose stored name equals `name` upper-cased.
std::optional<BankEntry> FindEntry(std::span<const uint8_t> bank, std::string_view name);

// The first entry of a parsed bank stored under `name` upper-cased, as the
// program finds it; nullptr when there is none.
const BankEntry* FindEntry(const ParsedBank& bank, std::string_view name);

// True for a DOS 8.3 name: 1..8 name characters, optionally a dot and 0..3
// extension characters, at most 12 in all, no path separator, no second
// dot, no control or space character and none of  " * + , / : ; < = > ? [ \ ] |
bool IsEntryName(std::string_view name);

}  // namespace formats

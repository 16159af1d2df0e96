// The bank file format: pure code over bytes, shared by the program's entry
// reader, the bank tool and the tests. No hardware calls, standard library
// only.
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
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

inline constexpr size_t kEntryHeaderSize = 26;
inline constexpr size_t kMaxEntryNameLength = 12;

struct EntryHeader {
  uint8_t name_length = 0;
  char name[kMaxEntryNameLength] = {};
  int32_t packed_size = 0;
  int32_t unpacked_size = 0;

  // The first name_length bytes of the name (at most 12).
  std::string Name() const;
};

// Decodes one header. nullopt when the name length is over 12 or either size
// is negative: such a header cannot start a valid entry.
std::optional<EntryHeader> ParseEntryHeader(std::span<const uint8_t, kEntryHeaderSize> bytes);

// The 26 bytes of a header, bytes 0..4 and the name's unused tail zero.
std::array<uint8_t, kEntryHeaderSize> EncodeEntryHeader(const EntryHeader& header);

// One complete entry of a parsed bank. `packed` points into the parsed span.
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

struct ParsedBank {
  std::vector<BankEntry> entries;  // the complete entries before the stop
  BankStop stop = BankStop::End;
  size_t stop_offset = 0;  // where the damaged header starts (or the size)
  // The header at stop_offset when it could be decoded (TruncatedData).
  std::optional<EntryHeader> damaged_header;

  bool Intact() const { return stop == BankStop::End; }
};

// Scans a whole bank. Anything damaged is treated as the end of the bank:
// the scan never reads past the data and visits each byte at most once.
ParsedBank ParseBank(std::span<const uint8_t> bank);

// The first entry whose stored name equals `name` upper-cased, if any.
const BankEntry* FindEntry(const ParsedBank& bank, std::string_view name);

// A..Z for a..z, every other byte unchanged (the reader's own conversion).
std::string UpperCaseName(std::string_view name);

// True for a DOS 8.3 name: 1..8 name characters, optionally a dot and 0..3
// extension characters, at most 12 in all, no path separator, no second
// dot, no control or space character and none of  " * + , / : ; < = > ? [ \ ] |
bool IsEntryName(std::string_view name);

// One whole entry (header and packed data) ready to be appended to a bank.
// The name is stored as given; throws std::invalid_argument when it is over
// 12 bytes, or a size does not fit the header's signed 32-bit fields.
std::vector<uint8_t> WriteEntry(std::string_view name, std::span<const uint8_t> packed,
                                int64_t unpacked_size);

}  // namespace bank

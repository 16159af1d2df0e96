/*
 * Reads and writes bank entry headers and walks the entries of a bank held in memory. ScanAt takes
 * a single step, leaning on ParseEntryHeader for the fields and NextEntryOffset for the bounds;
 * ScanBank repeats it for the lookup by name and for ParseBank. The entries found refer to the
 * caller's bytes, so the bank must outlive them.
 */
#include "formats/bank.h"

#include <algorithm>
#include <limits>

namespace formats {
namespace {

constexpr size_t kNameLengthOffset = 5;
constexpr size_t kNameOffset = 6;
constexpr size_t kPackedSizeOffset = 18;
constexpr size_t kUnpackedSizeOffset = 22;

// Assembled unsigned, so a top byte of 0x80 or more is not shifted into a sign bit: 10 27 00 00
// (hex) gives 10000, and four FF bytes give -1.
int32_t ReadInt32(std::span<const uint8_t> bytes, size_t at) {
  const uint32_t value = uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 |
                         uint32_t{bytes[at + 2]} << 16 | uint32_t{bytes[at + 3]} << 24;
  return static_cast<int32_t>(value);
}

void WriteInt32(uint8_t* out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

// The length is clamped because DecodeEntryHeader keeps the stored byte unchecked, up to 255,
// while the array holds 12. The view points into this header and lives no longer than it.
std::string_view EntryHeader::NameView() const {
  return std::string_view(name, std::min<size_t>(name_length, kMaxEntryNameLength));
}

EntryHeader DecodeEntryHeader(std::span<const uint8_t, kEntryHeaderSize> bytes) {
  EntryHeader header;
  header.name_length = bytes[kNameLengthOffset];
  std::copy_n(bytes.begin() + kNameOffset, kMaxEntryNameLength, header.name);
  header.packed_size = ReadInt32(bytes, kPackedSizeOffset);
  header.unpacked_size = ReadInt32(bytes, kUnpackedSizeOffset);
  return header;
}

std::optional<EntryHeader> ParseEntryHeader(std::span<const uint8_t, kEntryHeaderSize> bytes) {
  const EntryHeader header = DecodeEntryHeader(bytes);
  if (header.name_length > kMaxEntryNameLength) return std::nullopt;
  if (header.packed_size < 0 || header.unpacked_size < 0) return std::nullopt;
  return header;
}

std::array<uint8_t, kEntryHeaderSize> EncodeEntryHeader(const EntryHeader& header) {
  std::array<uint8_t, kEntryHeaderSize> out{};
  // A length over 12 is cut to 12 here rather than refused; MakeEntryHeader is where a long name
  // is turned down.
  const size_t length = std::min<size_t>(header.name_length, kMaxEntryNameLength);
  out[kNameLengthOffset] = static_cast<uint8_t>(length);
  std::copy_n(header.name, length, out.begin() + kNameOffset);
  WriteInt32(out.data() + kPackedSizeOffset, header.packed_size);
  WriteInt32(out.data() + kUnpackedSizeOffset, header.unpacked_size);
  return out;
}

std::optional<EntryHeader> MakeEntryHeader(std::string_view name, uint64_t packed_size, int64_t unpacked_size) {
  constexpr auto kMaxSize = std::numeric_limits<int32_t>::max();
  if (name.size() > kMaxEntryNameLength) return std::nullopt;
  // Checked in the wide types before the casts below, which would otherwise cut a size of 4 GB or
  // more to a small number that looks valid.
  if (packed_size > uint64_t(kMaxSize) || unpacked_size < 0 || unpacked_size > kMaxSize) return std::nullopt;
  EntryHeader header;
  header.name_length = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), header.name);
  header.packed_size = static_cast<int32_t>(packed_size);
  header.unpacked_size = static_cast<int32_t>(unpacked_size);
  return header;
}

std::optional<uint64_t> NextEntryOffset(const EntryHeader& header, uint64_t at, uint64_t size) {
  // The first test keeps `size - at` from wrapping. With a size of 100 and `at` 40, the data
  // starts at 66 and 34 bytes are left: a packed size of 34 gives 100, the bank's end, and 35
  // gives nullopt.
  if (at > size || size - at < kEntryHeaderSize) return std::nullopt;
  const uint64_t data_at = at + kEntryHeaderSize;
  if (header.packed_size < 0 || static_cast<uint64_t>(header.packed_size) > size - data_at) return std::nullopt;
  return data_at + static_cast<uint64_t>(header.packed_size);
}

// The order of the checks matters: the bytes left are counted before the header is read, and the
// header is decoded before its packed size is held against the rest. A stop leaves `entry` empty
// and `end.offset` at the header that failed.
ScanStep ScanAt(std::span<const uint8_t> bank, size_t at) {
  ScanStep step;
  step.end.offset = at;
  if (at >= bank.size()) {
    step.end.stop = BankStop::End;
    step.end.offset = bank.size();
    return step;
  }
  if (bank.size() - at < kEntryHeaderSize) {
    step.end.stop = BankStop::TruncatedHeader;
    return step;
  }
  const auto header = ParseEntryHeader(bank.subspan(at).first<kEntryHeaderSize>());
  if (!header) {
    step.end.stop = BankStop::BadHeader;
    return step;
  }
  // The name and sizes are plausible here and only the data is cut short, so the header is passed
  // on for a report.
  if (!NextEntryOffset(*header, at, bank.size())) {
    step.end.stop = BankStop::TruncatedData;
    step.end.damaged_header = header;
    return step;
  }
  // Every step moves forward by at least the 26 header bytes.
  step.entry = BankEntry{*header, at, bank.subspan(at + kEntryHeaderSize, static_cast<size_t>(header->packed_size))};
  // NextEntryOffset has shown that the packed bytes lie inside the bank, so this subspan cannot
  // run over.
  return step;
}

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = UpperCase(c);
  return out;
}

bool NameMatches(const EntryHeader& header, std::string_view upper_name) { return header.NameView() == upper_name; }

std::optional<BankEntry> FindEntry(std::span<const uint8_t> bank, std::string_view name) {
  const std::string wanted = UpperCaseName(name);
  std::optional<BankEntry> found;
  // Returning false ends the scan at the first match, so damage further on does not affect the
  // result; an entry behind damage is not found.
  ScanBank(bank, [&](const BankEntry& entry) {
    if (!NameMatches(entry.header, wanted)) return true;
    found = entry;
    return false;
  });
  return found;
}

ParsedBank ParseBank(std::span<const uint8_t> bank) {
  ParsedBank parsed;
  // This visitor returns nothing, so ScanBank has no early stop and `end` tells how the bank
  // itself ended.
  const ScanEnd end = ScanBank(bank, [&](const BankEntry& entry) { parsed.entries.push_back(entry); });
  parsed.stop = end.stop;
  parsed.stop_offset = end.offset;
  parsed.damaged_header = end.damaged_header;
  return parsed;
}

const BankEntry* FindEntry(const ParsedBank& bank, std::string_view name) {
  const std::string wanted = UpperCaseName(name);
  // The pointer returned is into `bank.entries`, valid only while that vector is unchanged.
  for (const BankEntry& entry : bank.entries)
    if (NameMatches(entry.header, wanted)) return &entry;
  return nullptr;
}

bool IsEntryName(std::string_view name) {
  constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]|";
  if (name.empty() || name.size() > kMaxEntryNameLength) return false;
  // Splitting at the first dot leaves none in the base, so a second one can only be in the
  // extension: "A.B.C" gives "B.C" and is refused. "README." passes with an empty extension.
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (extension.find('.') != std::string_view::npos) return false;
  const auto allowed = [&](char c) {
    // Compared as unsigned, so bytes from 0x80 up are allowed instead of counting as negative and
    // falling below the space.
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte != 0x7F && kForbidden.find(c) == std::string_view::npos;
  };
  return std::all_of(base.begin(), base.end(), allowed) && std::all_of(extension.begin(), extension.end(), allowed);
}

}  // namespace formats

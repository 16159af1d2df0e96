/*
 * Turns bank bytes into headers and entries and back again, without touching files. ParseBank
 * walks the bytes header by header through ParseEntryHeader and keeps views of the packed data, so
 * the caller's bytes must outlive the result; FindEntry then searches that result. In the other
 * direction WriteEntry checks its arguments, fills a header and lets EncodeEntryHeader lay it out
 * at the same offsets the parser reads.
 */
#include "bank/bank_format.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace bank {
namespace {

constexpr size_t kNameLengthOffset = 5;
constexpr size_t kNameOffset = 6;
constexpr size_t kPackedSizeOffset = 18;
constexpr size_t kUnpackedSizeOffset = 22;

int32_t ReadInt32(std::span<const uint8_t> bytes, size_t at) {
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never shifts
  // into a signed int's sign bit. Bytes 1A 01 00 00 give 0x011A, or 282.
  const uint32_t value = uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 |
                         uint32_t{bytes[at + 2]} << 16 | uint32_t{bytes[at + 3]} << 24;
  return static_cast<int32_t>(value);
}

void WriteInt32(uint8_t* out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

std::string EntryHeader::Name() const {
  // The clamp keeps the read inside the array for a header filled in by hand; a parsed one is
  // already within 12.
  return std::string(name, std::min<size_t>(name_length, kMaxEntryNameLength));
}

std::optional<EntryHeader> ParseEntryHeader(std::span<const uint8_t, kEntryHeaderSize> bytes) {
  EntryHeader header;
  header.name_length = bytes[kNameLengthOffset];
  if (header.name_length > kMaxEntryNameLength) return std::nullopt;
  // All 12 bytes are copied whatever the length, so stale bytes may follow the name; read it
  // through Name().
  std::copy_n(bytes.begin() + kNameOffset, kMaxEntryNameLength, header.name);
  header.packed_size = ReadInt32(bytes, kPackedSizeOffset);
  header.unpacked_size = ReadInt32(bytes, kUnpackedSizeOffset);
  if (header.packed_size < 0 || header.unpacked_size < 0) return std::nullopt;
  return header;
}

std::array<uint8_t, kEntryHeaderSize> EncodeEntryHeader(const EntryHeader& header) {
  std::array<uint8_t, kEntryHeaderSize> out{};
  const size_t length = std::min<size_t>(header.name_length, kMaxEntryNameLength);
  out[kNameLengthOffset] = static_cast<uint8_t>(length);
  std::copy_n(header.name, length, out.begin() + kNameOffset);
  WriteInt32(out.data() + kPackedSizeOffset, header.packed_size);
  WriteInt32(out.data() + kUnpackedSizeOffset, header.unpacked_size);
  return out;
}

ParsedBank ParseBank(std::span<const uint8_t> bank) {
  ParsedBank parsed;
  size_t at = 0;
  while (at < bank.size()) {
    // Set before any check, so each early return reports the start of the header it failed on.
    parsed.stop_offset = at;
    if (bank.size() - at < kEntryHeaderSize) {
      parsed.stop = BankStop::TruncatedHeader;
      return parsed;
    }
    const auto header = ParseEntryHeader(bank.subspan(at).first<kEntryHeaderSize>());
    if (!header) {
      parsed.stop = BankStop::BadHeader;
      return parsed;
    }
    // The header's 26 bytes are known to be present, so this is at most bank.size() and the
    // subtraction below cannot wrap. With 100 bytes and a header at 40, data starts at 66: a
    // packed size of 34 fits, 35 is TruncatedData.
    const size_t data_at = at + kEntryHeaderSize;
    // Compared against what is left, never by adding to an offset, so a
    // huge size cannot wrap around.
    if (static_cast<uint64_t>(header->packed_size) > bank.size() - data_at) {
      parsed.stop = BankStop::TruncatedData;
      parsed.damaged_header = header;
      return parsed;
    }
    parsed.entries.push_back(
        BankEntry{*header, at, bank.subspan(data_at, static_cast<size_t>(header->packed_size))});
    // Every step moves forward by at least the 26 header bytes.
    at = data_at + static_cast<size_t>(header->packed_size);
  }
  // An empty bank comes straight here and counts as intact.
  parsed.stop = BankStop::End;
  parsed.stop_offset = bank.size();
  return parsed;
}

const BankEntry* FindEntry(const ParsedBank& bank, std::string_view name) {
  const std::string wanted = UpperCaseName(name);
  for (const BankEntry& entry : bank.entries) {
    // The pointer leads into bank.entries, so it lasts only as long as that vector stays
    // unchanged.
    if (entry.header.Name() == wanted) return &entry;
  }
  return nullptr;
}

std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool IsEntryName(std::string_view name) {
  constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]|";
  if (name.empty() || name.size() > kMaxEntryNameLength) return false;
  const size_t dot = name.find('.');
  // Without a dot, find gives npos and the base is the whole name.
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (extension.find('.') != std::string_view::npos) return false;
  const auto allowed = [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Compared as unsigned, so bytes from 0x80 up pass instead of looking negative.
    return byte > ' ' && byte != 0x7F && kForbidden.find(c) == std::string_view::npos;
  };
  return std::all_of(base.begin(), base.end(), allowed) &&
         std::all_of(extension.begin(), extension.end(), allowed);
}

std::vector<uint8_t> WriteEntry(std::string_view name, std::span<const uint8_t> packed,
                                int64_t unpacked_size) {
  constexpr auto kMaxSize = std::numeric_limits<int32_t>::max();
  if (name.size() > kMaxEntryNameLength) {
    throw std::invalid_argument("entry name longer than 12 bytes: " + std::string(name));
  }
  // Tested before the casts below, which would otherwise silently cut a large size down.
  if (packed.size() > static_cast<size_t>(kMaxSize) || unpacked_size < 0 ||
      unpacked_size > kMaxSize) {
    throw std::invalid_argument("entry size out of range: " + std::string(name));
  }
  EntryHeader header;
  header.name_length = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), header.name);
  header.packed_size = static_cast<int32_t>(packed.size());
  header.unpacked_size = static_cast<int32_t>(unpacked_size);
  const auto head = EncodeEntryHeader(header);
  std::vector<uint8_t> out(head.begin(), head.end());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

}  // namespace bank

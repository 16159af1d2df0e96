// Banks as the tests build and take apart: whole entries as byte vectors and
// a scan's entries in a list, over the bank layout of formats/bank.h.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/bank.h"

namespace test {

// One whole entry (header and packed data) to append to a bank; the name is
// stored as given. Throws std::invalid_argument for what a header cannot
// hold (a name over 12 bytes, a size outside its signed 32-bit fields).
std::vector<uint8_t> WriteEntry(std::string_view name, std::span<const uint8_t> packed, int64_t unpacked_size);

struct ParsedBank {
  std::vector<formats::BankEntry> entries;  // the complete entries before the stop
  formats::BankStop stop = formats::BankStop::End;
  size_t stop_offset = 0;
  std::optional<formats::EntryHeader> damaged_header;
  bool Intact() const { return stop == formats::BankStop::End; }
};
ParsedBank ParseBank(std::span<const uint8_t> bank);

// The first entry stored under `name` upper-cased, or nullptr.
const formats::BankEntry* FindEntry(const ParsedBank& bank, std::string_view name);

}  // namespace test

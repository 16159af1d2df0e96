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

// A scan's entries in a list, and the first entry stored under a name.
using formats::FindEntry;
using formats::ParseBank;
using formats::ParsedBank;

}  // namespace test

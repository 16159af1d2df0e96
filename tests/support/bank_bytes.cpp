/*
 * Lays out one bank entry in memory: its encoded header, then the packed bytes unchanged.
 */
#include "support/bank_bytes.h"

#include <stdexcept>
#include <string>

namespace test {

std::vector<uint8_t> WriteEntry(std::string_view name, std::span<const uint8_t> packed, int64_t unpacked_size) {
  // Only the length of `packed` goes in; nothing here unpacks it to check `unpacked_size`.
  const auto header = formats::MakeEntryHeader(name, packed.size(), unpacked_size);
  if (!header) throw std::invalid_argument("no entry header can hold " + std::string(name));
  const auto head = formats::EncodeEntryHeader(*header);
  std::vector<uint8_t> out(head.begin(), head.end());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

}  // namespace test

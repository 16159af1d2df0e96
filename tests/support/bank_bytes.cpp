#include "support/bank_bytes.h"

#include <stdexcept>
#include <string>

namespace test {

std::vector<uint8_t> WriteEntry(std::string_view name, std::span<const uint8_t> packed, int64_t unpacked_size) {
  const auto header = formats::MakeEntryHeader(name, packed.size(), unpacked_size);
  if (!header) throw std::invalid_argument("no entry header can hold " + std::string(name));
  const auto head = formats::EncodeEntryHeader(*header);
  std::vector<uint8_t> out(head.begin(), head.end());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

ParsedBank ParseBank(std::span<const uint8_t> bank) {
  ParsedBank parsed;
  const formats::ScanEnd end = formats::ScanBank(bank, [&](const formats::BankEntry& e) { parsed.entries.push_back(e); });
  parsed.stop = end.stop;
  parsed.stop_offset = end.offset;
  parsed.damaged_header = end.damaged_header;
  return parsed;
}

const formats::BankEntry* FindEntry(const ParsedBank& bank, std::string_view name) {
  const std::string wanted = formats::UpperCaseName(name);
  for (const formats::BankEntry& entry : bank.entries)
    if (formats::NameMatches(entry.header, wanted)) return &entry;
  return nullptr;
}

}  // namespace test

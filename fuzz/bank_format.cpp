// The bank scan over arbitrary bytes: it must stop at any damage without
// reading outside the data, and what it reports must describe the bytes
// exactly: whole entries back to back from offset 0, each of which writes
// back to the same bytes, then the stop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "bank/bank_format.h"
#include "dcl/explode.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const bank::ParsedBank parsed = bank::ParseBank(bytes);

  size_t at = 0;
  for (const bank::BankEntry& entry : parsed.entries) {
    Check(entry.header_offset == at);
    Check(entry.packed.data() == data + at + bank::kEntryHeaderSize);
    Check(entry.packed.size() == static_cast<size_t>(entry.header.packed_size));
    Check(entry.header.name_length <= bank::kMaxEntryNameLength && entry.header.unpacked_size >= 0);
    at += bank::kEntryHeaderSize + entry.packed.size();
    Check(at <= size);

    // Writing the entry again gives its bytes, but for the five unused ones
    // and the name's ignored tail, which the writer zeroes.
    const auto again = bank::WriteEntry(entry.header.Name(), entry.packed, entry.header.unpacked_size);
    Check(again.size() == bank::kEntryHeaderSize + entry.packed.size());
    const uint8_t* original = data + entry.header_offset;
    Check(std::memcmp(again.data() + 5, original + 5, 1 + entry.header.name_length) == 0);
    Check(std::memcmp(again.data() + 18, original + 18, again.size() - 18) == 0);

    // An entry stored in upper case is found: it, or an earlier one of the
    // same name. One stored in lower case never is, since the request is
    // upper-cased.
    const std::string name = entry.header.Name();
    const bank::BankEntry* found = bank::FindEntry(parsed, name);
    if (name == bank::UpperCaseName(name)) {
      Check(found != nullptr && found->header_offset <= entry.header_offset && found->header.Name() == name);
    } else if (found != nullptr) {
      Check(found->header.Name() == bank::UpperCaseName(name));
    }

    std::vector<uint8_t> out;
    size_t consumed = 0;
    dcl::Explode(entry.packed, out, &consumed);
    Check(consumed <= entry.packed.size());
  }
  Check(parsed.stop_offset == at);
  switch (parsed.stop) {
    case bank::BankStop::End:
      Check(at == size && !parsed.damaged_header);
      break;
    case bank::BankStop::TruncatedHeader:
      Check(size - at < bank::kEntryHeaderSize);
      break;
    case bank::BankStop::BadHeader:
      Check(size - at >= bank::kEntryHeaderSize &&
            !bank::ParseEntryHeader(bytes.subspan(at).first<bank::kEntryHeaderSize>()));
      break;
    case bank::BankStop::TruncatedData:
      Check(parsed.damaged_header && static_cast<size_t>(parsed.damaged_header->packed_size) >
                                         size - at - bank::kEntryHeaderSize);
      break;
  }
  return 0;
}

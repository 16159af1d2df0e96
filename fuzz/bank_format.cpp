// The bank scan over arbitrary bytes: it must stop at any damage without
// reading outside the data, and what it reports must describe the bytes
// exactly: whole entries back to back from offset 0, each of which encodes
// back to the same bytes, then the stop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "check.h"
#include "dcl/explode.h"
#include "formats/bank.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);

  size_t at = 0;
  const formats::ScanEnd end = formats::ScanBank(bytes, [&](const formats::BankEntry& entry) {
    Check(entry.header_offset == at);
    Check(entry.packed.data() == data + at + formats::kEntryHeaderSize);
    Check(entry.packed.size() == static_cast<size_t>(entry.header.packed_size));
    Check(entry.header.name_length <= formats::kMaxEntryNameLength && entry.header.unpacked_size >= 0);
    at += formats::kEntryHeaderSize + entry.packed.size();
    Check(at <= size);

    // Encoding the header again gives its bytes, but for the five unused
    // ones and the name's ignored tail, which the encoder zeroes.
    const auto header = formats::MakeEntryHeader(entry.header.NameView(), entry.packed.size(),
                                                 entry.header.unpacked_size);
    Check(header.has_value());
    const auto again = formats::EncodeEntryHeader(*header);
    const uint8_t* original = data + entry.header_offset;
    Check(std::memcmp(again.data() + 5, original + 5, 1 + entry.header.name_length) == 0);
    Check(std::memcmp(again.data() + 18, original + 18, 8) == 0);

    // An entry stored in upper case is found: it, or an earlier one of the
    // same name. One stored in lower case never is, since the request is
    // upper-cased.
    const std::string name = entry.header.Name();
    const auto found = formats::FindEntry(bytes, name);
    if (name == formats::UpperCaseName(name)) {
      Check(found && found->header_offset <= entry.header_offset && found->header.Name() == name);
    } else if (found) {
      Check(found->header.Name() == formats::UpperCaseName(name));
    }

    std::vector<uint8_t> out;
    size_t consumed = 0;
    dcl::Explode(entry.packed, out, &consumed);
    Check(consumed <= entry.packed.size());
  });
  Check(end.offset == at);
  switch (end.stop) {
    case formats::BankStop::End:
      Check(at == size && !end.damaged_header);
      break;
    case formats::BankStop::TruncatedHeader:
      Check(size - at < formats::kEntryHeaderSize);
      break;
    case formats::BankStop::BadHeader:
      Check(size - at >= formats::kEntryHeaderSize &&
            !formats::ParseEntryHeader(bytes.subspan(at).first<formats::kEntryHeaderSize>()));
      break;
    case formats::BankStop::TruncatedData:
      Check(end.damaged_header && static_cast<size_t>(end.damaged_header->packed_size) >
                                      size - at - formats::kEntryHeaderSize);
      break;
  }
  return 0;
}

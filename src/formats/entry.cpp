/*
 * Runs the dcl decoder over one entry while holding its output to the header's unpacked size. The
 * overload for an entry in memory only supplies a reader over the packed bytes and hands over to
 * the other.
 */
#include "formats/entry.h"

#include <algorithm>

namespace formats {

EntryUnpack UnpackEntry(const dcl::ReadFn& read, int32_t unpacked_size, const dcl::WriteFn& write,
                        std::span<uint8_t> work) {
  EntryUnpack result;
  const int64_t wanted = std::max<int64_t>(unpacked_size, 0);
  const dcl::WriteFn bounded = [&](const uint8_t* buffer, size_t count) -> size_t {
    const auto room = static_cast<size_t>(wanted - result.unpacked);
    // With 100 bytes wanted and 90 written, a piece of 30 is cut to 10.
    const size_t take = std::min(count, room);
    if (take < count) result.overran = true;  // taking fewer than given stops the decoder
    if (take == 0) return 0;
    const size_t n = write(buffer, take);
    result.unpacked += static_cast<int64_t>(n);
    return n;
  };
  result.status = dcl::ExplodeStream(read, bounded, work);
  return result;
}

EntryUnpack UnpackEntry(const BankEntry& entry, const dcl::WriteFn& write, std::span<uint8_t> work) {
  size_t read_at = 0;
  const dcl::ReadFn read = [&](uint8_t* buffer, size_t requested) {
    // Once the packed bytes are used up this gives 0, the reader's sign of the end.
    const size_t count = std::min(requested, entry.packed.size() - read_at);
    std::copy_n(entry.packed.begin() + static_cast<std::ptrdiff_t>(read_at), count, buffer);
    read_at += count;
    return count;
  };
  return UnpackEntry(read, entry.header.unpacked_size, write, work);
}

}  // namespace formats

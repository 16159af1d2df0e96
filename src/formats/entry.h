// Unpacking one bank entry: the implode stream is decoded no further than
// the unpacked size its header gives. The one rule the program's entry
// reader and the bank tool unpack by; the decoder itself is dcl/'s, which
// the caller runs with its writes passed through an EntryOutput.
//
// A damaged stream can expand some 190 times its packed size; what it gives
// beyond the header's size is never written, and the write that would take
// it is cut to what still fits, which stops the decoder. A negative size
// gives nothing. Whether the entry is whole is the caller's judgement: the
// program serves an entry that gave exactly the stated bytes whatever the
// decoder says of its end (Exact); the bank tool's verify is stricter.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace formats {

class EntryOutput {
 public:
  explicit EntryOutput(int32_t unpacked_size) : wanted_(std::max<int64_t>(unpacked_size, 0)) {}

  // Passes `buffer` to write(buffer, n), cut to what is left of the entry's
  // size, and returns what write took: fewer than `count` stops the decoder
  // (the entry's end, or a write that failed).
  template <typename Write>
  size_t Pass(const uint8_t* buffer, size_t count, Write&& write) {
    const auto room = static_cast<size_t>(wanted_ - unpacked_);
    const size_t take = std::min(count, room);
    if (take < count) overran_ = true;
    if (take == 0) return 0;
    const size_t n = write(buffer, take);
    unpacked_ += static_cast<int64_t>(n);
    return n;
  }

  int64_t unpacked() const { return unpacked_; }  // bytes the writes took
  bool overran() const { return overran_; }       // the stream gave more than the header's size
  // Exactly the header's bytes and no more: the entry as the program serves it whole.
  bool Exact() const { return !overran_ && unpacked_ == wanted_; }

 private:
  int64_t wanted_;
  int64_t unpacked_ = 0;
  bool overran_ = false;
};

}  // namespace formats

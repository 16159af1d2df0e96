// Unpacking one bank entry: its implode stream, decoded no further than the
// unpacked size its header gives. The one rule the program's entry reader,
// the bank tool and the tests unpack by.
//
// A damaged stream can expand some 190 times its packed size; what it gives
// beyond the header's size is never written, and the write that would take
// it is cut to what still fits, which stops the decoder. A negative size
// gives nothing. Whether the entry is whole is the caller's judgement from
// the result: the program serves an entry that gave exactly the stated bytes
// whatever the decoder says of its end; the bank tool's verify is stricter.
#pragma once
#include <cstdint>
#include <span>

#include "dcl/explode.h"
#include "formats/bank.h"

namespace formats {

struct EntryUnpack {
  int64_t unpacked = 0;   // bytes the write accepted
  bool overran = false;   // the stream gave more than the header's size
  dcl::ExplodeResult status = dcl::ExplodeResult::Ok;
  // Exactly the header's bytes, and no more: the entry as the program serves it whole.
  bool Exact(int32_t unpacked_size) const { return !overran && unpacked == unpacked_size; }
};

// Decodes the stream `read` gives, passing at most `unpacked_size` bytes to
// `write`; `work` is the decoder's work area (dcl::kWorkAreaSize bytes). A
// write that takes fewer bytes than it is given (a full disk) stops the
// decoder; `unpacked` counts what it took.
EntryUnpack UnpackEntry(const dcl::ReadFn& read, int32_t unpacked_size, const dcl::WriteFn& write,
                        std::span<uint8_t> work);

// The same over a scanned entry's packed bytes.
EntryUnpack UnpackEntry(const BankEntry& entry, const dcl::WriteFn& write, std::span<uint8_t> work);

}  // namespace formats

// explode: the decoder of implode streams (see format.h for the format).
//
// Contract.
//
//   ExplodeResult Explode(in, out, consumed)
//     Decodes the one stream at the start of `in` and appends its output to
//     `out`. Decoding stops at the end code; bytes after it are not looked at
//     and `*consumed` (if given) says how many bytes the stream took, up to
//     and including the byte that holds the last bit of the end code. On any
//     result `out` holds the output of every complete token decoded before
//     the stop, and `*consumed` the input used by them. Matches reach only
//     into this stream's own output, never into what `out` held before.
//
//   ExplodeResult ExplodeStream(read, write, work_area)
//     The same decoder in the calling shape of the program's bank reader.
//     read(buffer, 2048) is asked for 2048 bytes at a time and returns how
//     many it supplied (0 = no more input); it may supply fewer, and may run
//     past the stream: the extra bytes are ignored. write(buffer, count) is
//     handed the output in pieces of 4096 bytes, the last piece shorter (no
//     call with 0 bytes), and must return `count`. All state lives in the
//     caller's work area of at least kWorkAreaSize bytes, whose contents need
//     no preparing; nothing is allocated. Output decoded before an error is
//     written before the result is returned, except after a write failure,
//     when no further call is made.
//
//   Results: 0 success (the end code was reached); negative: the stream is
//   bad; positive: the caller's environment failed.
//
//   -1 InputExhausted     the input ended before the end code, between
//                         tokens (every token decoded was complete)
//   -2 BadLiteralMode     header byte 0 is not 0 or 1; nothing is output
//   -3 BadDictionarySize  header byte 1 is not 4, 5 or 6; nothing is output
//   -4 DistanceTooFar     a match reaches back before the first output byte
//   -5 IncompleteCode     the input ended inside a token (a code, its extra
//                         bits or its distance cut short)
//    1 CallbackFailed     write() took fewer bytes than it was given, or
//                         read() claimed more bytes than it was asked for
//    2 WorkAreaTooSmall   the work area is smaller than kWorkAreaSize
//
//   A cut-off stream gives InputExhausted or IncompleteCode depending on
//   where the cut falls; a caller that only wants to know "truncated" tests
//   for either. IsBadData() and IsEnvironmentFailure() classify a result.
//
// Limits: a stream expands at most about 190 times (a 518-byte match takes
// at least 22 bits), so `out` grows to at most ~190 * in.size() bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "dcl/format.h"

namespace dcl {

enum class ExplodeResult : int {
  Ok = 0,
  CallbackFailed = 1,
  WorkAreaTooSmall = 2,
  InputExhausted = -1,
  BadLiteralMode = -2,
  BadDictionarySize = -3,
  DistanceTooFar = -4,
  IncompleteCode = -5,
};

constexpr bool IsBadData(ExplodeResult r) { return static_cast<int>(r) < 0; }
constexpr bool IsEnvironmentFailure(ExplodeResult r) { return static_cast<int>(r) > 0; }

// The size of the work area the program lends the decoder.
inline constexpr size_t kWorkAreaSize = 35256;
// How much the streaming decoder asks for at a time, and the size of the
// pieces it writes.
inline constexpr size_t kReadRequestSize = 2048;
inline constexpr size_t kWritePieceSize = 4096;

ExplodeResult Explode(std::span<const uint8_t> in, std::vector<uint8_t>& out,
                      size_t* consumed = nullptr);

using ReadFn = std::function<size_t(uint8_t* buffer, size_t requested)>;
using WriteFn = std::function<size_t(const uint8_t* buffer, size_t count)>;

ExplodeResult ExplodeStream(const ReadFn& read, const WriteFn& write, std::span<uint8_t> work_area);

// A short English description of a result, for messages.
const char* Describe(ExplodeResult result);

}  // namespace dcl

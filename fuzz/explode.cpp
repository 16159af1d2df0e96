// Arbitrary bytes through both fronts of the decoder. Beyond what the
// sanitizers catch, the two fronts must agree on the result and the output,
// the span front must report no more input used than it was given and no
// more output than the format allows, and whatever decodes must pack and
// unpack again to the same bytes. In the replay, the other targets'
// literal-only packing of the input also unpacks to the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "dcl/explode.h"
#include "dcl/implode.h"
#include "literal_stream.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  size_t consumed = 0;
  const dcl::ExplodeResult result = dcl::Explode({data, size}, out, &consumed);
  Check(consumed <= size);
  // A 518-byte match takes at least 22 bits.
  Check(out.size() <= size * 8 * 518 / 22 + 518);

  // The callback front, reading in pieces whose size the input chooses.
  const size_t piece = size > 2 ? 1 + data[size - 1] % 64 : 1;
  std::vector<uint8_t> work(dcl::kWorkAreaSize);
  std::vector<uint8_t> streamed;
  size_t pos = 0;
  const dcl::ExplodeResult stream_result = dcl::ExplodeStream(
      [&](uint8_t* buffer, size_t requested) {
        const size_t n = std::min({requested, piece, size - pos});
        if (n > 0) std::memcpy(buffer, data + pos, n);
        pos += n;
        return n;
      },
      [&](const uint8_t* buffer, size_t count) {
        Check(count > 0 && count <= dcl::kWritePieceSize);
        streamed.insert(streamed.end(), buffer, buffer + count);
        return count;
      },
      work);
  Check(stream_result == result);
  Check(streamed == out);

  if (result == dcl::ExplodeResult::Ok && out.size() <= 8192) {
    const auto packed = dcl::Implode(out, static_cast<dcl::LiteralMode>(data[0]), 1u << (data[1] + 6));
    std::vector<uint8_t> again;
    Check(dcl::Explode(packed, again) == dcl::ExplodeResult::Ok);
    Check(again == out);
  }
#ifdef VORNE_FUZZ_REPLAY
  // In the tests' replay only: it would cost the fuzzer a third of its rate
  // for code that is not the program's.
  std::vector<uint8_t> unpacked;
  Check(dcl::Explode(fuzz::PackLiterals({data, size}), unpacked) == dcl::ExplodeResult::Ok);
  Check(unpacked == std::vector<uint8_t>(data, data + size));
#endif
  return 0;
}

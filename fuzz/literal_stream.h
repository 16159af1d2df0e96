// The targets that hand the program a bank entry pack it as a stream of
// literals only: binary mode, 4096-byte dictionary, each byte a flag bit and
// its 8 bits, then the end code. It unpacks to the same bytes as the
// encoder's stream does, at a small part of the encoder's cost (the encoder
// searches for the shortest stream, which took a third of a run). The
// decoder's matches are the explode target's concern.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "dcl/format.h"

namespace fuzz {

inline std::vector<uint8_t> PackLiterals(std::span<const uint8_t> data) {
  std::vector<uint8_t> out = {uint8_t(dcl::LiteralMode::Binary), uint8_t(dcl::format::DictionaryBits(4096))};
  out.reserve(out.size() + data.size() * 9 / 8 + 4);
  uint32_t bits = 0;  // pending bits, least significant first
  unsigned count = 0;
  auto put = [&](uint32_t value, unsigned n) {
    bits |= value << count;
    count += n;
    while (count >= 8) {
      out.push_back(uint8_t(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  for (uint8_t byte : data) put(uint32_t(byte) << 1, 9);  // flag 0, then the byte
  const dcl::format::Code end = dcl::format::kLengthCodes[15];
  put(1, 1);
  put(end.wire, end.bits);
  put(dcl::format::kEndLength - dcl::format::kLengthBase[15], dcl::format::kLengthExtraBits[15]);
  if (count > 0) out.push_back(uint8_t(bits));
  return out;
}

}  // namespace fuzz

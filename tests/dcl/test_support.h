// Helpers for the codec tests: hand-built streams, CRC-32, a small corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dcl/format.h"

namespace dcl_test {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(std::string_view hex);
Bytes FromText(std::string_view text);
std::string ToHex(const Bytes& bytes);
uint32_t Crc32(const Bytes& bytes);

// Writes a stream token by token, for streams no encoder would make.
class StreamBuilder {
 public:
  StreamBuilder(dcl::LiteralMode mode, unsigned dictionary_bits);
  StreamBuilder& Literal(uint8_t byte);
  StreamBuilder& Literals(std::string_view text);
  StreamBuilder& Match(unsigned length, unsigned distance);
  StreamBuilder& End();
  StreamBuilder& RawBits(uint32_t value, unsigned bits);
  // Bits written so far, after the header.
  size_t BitCount() const { return bit_count_; }
  // The stream padded with zero bits to a whole byte.
  Bytes Finish() const;

 private:
  dcl::LiteralMode mode_;
  unsigned dictionary_bits_;
  std::vector<uint8_t> data_;
  size_t bit_count_ = 0;
};

struct Sample {
  std::string name;
  Bytes data;
};

// Small inputs covering what the codec must get right: empty, one byte,
// runs, overlapping repeats, the longest match, distances at the edge of
// each window, text, binary and incompressible data.
const std::vector<Sample>& Corpus();
const Bytes& CorpusSample(std::string_view name);

// The word text of the published vectors: 20000 bytes from a fixed LCG.
Bytes WordText();

}  // namespace dcl_test

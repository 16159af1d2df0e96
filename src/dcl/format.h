// The implode stream format: constants and the three fixed Huffman codes,
// shared by the decoder (explode.cpp) and the encoder (implode.cpp).
//
// Format notes.
// A stream is two header bytes and a bit stream. Byte 0 is the literal mode
// (0 binary, 1 ASCII); byte 1 is the dictionary bits b (4, 5 or 6, a window
// of 2^(b+6) = 1024, 2048 or 4096 bytes). There is no length field and no
// checksum: a stream ends only at its end code.
//
// Bits are taken from each byte least significant first. Plain fields (a
// binary literal, length extra bits, low distance bits) are integers stored
// least significant bit first. Huffman codes are sent most significant bit
// first and complemented; read as an LSB-first integer, a code's bits give
// its "wire value", which is what the tables below hold, so both directions
// can treat a code exactly like a plain field of its length.
//
// Tokens start with a flag bit. 0: a literal (8 plain bits in binary mode,
// a literal code in ASCII mode). 1: a length code plus its extra bits; length
// 519 is the end code, anything else (2..518) is a match followed by a
// distance code H and low bits: 2 low bits for length 2, b low bits for any
// longer match, distance = H * 2^low + low + 1. So a 2-byte match reaches at
// most 256 bytes back whatever the dictionary, a longer one 2^(b+6) bytes.
// Matches copy forward byte by byte and may overlap their own output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dcl {

enum class LiteralMode : uint8_t { Binary = 0, Ascii = 1 };

namespace format {

inline constexpr unsigned kHeaderSize = 2;
inline constexpr unsigned kMinDictionaryBits = 4;
inline constexpr unsigned kMaxDictionaryBits = 6;
inline constexpr unsigned kMaxDictionarySize = 1u << (kMaxDictionaryBits + 6);
inline constexpr unsigned kMinMatch = 2;
inline constexpr unsigned kMaxMatch = 518;
inline constexpr unsigned kEndLength = 519;  // symbol 15 with all 8 extra bits set
inline constexpr unsigned kShortMatchLowBits = 2;
inline constexpr unsigned kShortMatchMaxDistance = 64u << kShortMatchLowBits;  // 256
// The longest token: flag 1 + length code 7 + extra 8 + distance code 8 + low 6.
inline constexpr unsigned kMaxTokenBits = 30;
inline constexpr unsigned kMaxLiteralCodeBits = 13;
inline constexpr unsigned kMaxLengthCodeBits = 7;
inline constexpr unsigned kMaxDistanceCodeBits = 8;

// Returns b for a dictionary size, or 0 if the size is not one of the three.
constexpr unsigned DictionaryBits(unsigned dictionary_size) {
  switch (dictionary_size) {
    case 1024: return 4;
    case 2048: return 5;
    case 4096: return 6;
    default: return 0;
  }
}

// Code length of each byte value in ASCII mode.
inline constexpr std::array<uint8_t, 256> kLiteralBits = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,  // 0_
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,  // 1_
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,   // 2_
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,  // 3_
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,   // 4_
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,   // 5_
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,   // 6_
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,  // 7_
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 8_
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 9_
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // A_
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // B_
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // C_
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // D_
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,  // E_
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // F_
};

// Length symbols 0..15: code length, base length and number of extra bits.
inline constexpr std::array<uint8_t, 16> kLengthBits = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
inline constexpr std::array<uint16_t, 16> kLengthBase = {2,  3,  4,  5,  6,  7,  8,   9,
                                                         10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr std::array<uint8_t, 16> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0,
                                                             1, 2, 3, 4, 5, 6, 7, 8};

// Distance symbols H = 0..63: code length.
inline constexpr std::array<uint8_t, 64> kDistanceBits = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

struct Code {
  uint16_t wire;  // the code's bits in the order they are sent, first bit = bit 0
  uint8_t bits;
};

// The codes follow from the lengths by the canonical rule (shorter codes
// first, within a length in symbol order); on the wire each code is
// complemented and sent most significant bit first.
template <size_t N>
constexpr std::array<Code, N> CanonicalCodes(const std::array<uint8_t, N>& lengths) {
  constexpr unsigned kMaxBits = 16;
  std::array<unsigned, kMaxBits + 1> count{};
  for (uint8_t len : lengths) ++count[len];
  std::array<unsigned, kMaxBits + 1> next{};
  for (unsigned len = 2; len <= kMaxBits; ++len) next[len] = (next[len - 1] + count[len - 1]) * 2;
  std::array<Code, N> codes{};
  for (size_t symbol = 0; symbol < N; ++symbol) {
    const unsigned len = lengths[symbol];
    const unsigned canonical = next[len]++;
    const unsigned complemented = ~canonical & ((1u << len) - 1);
    unsigned wire = 0;
    for (unsigned bit = 0; bit < len; ++bit) wire |= ((complemented >> (len - 1 - bit)) & 1u) << bit;
    codes[symbol] = Code{static_cast<uint16_t>(wire), static_cast<uint8_t>(len)};
  }
  return codes;
}

// A code is complete when its Kraft sum is exactly 1: then every bit
// sequence decodes to some symbol and a decoder needs no "invalid code" case.
template <size_t N>
constexpr bool IsComplete(const std::array<uint8_t, N>& lengths, unsigned max_bits) {
  unsigned long long sum = 0;
  for (uint8_t len : lengths) {
    if (len == 0 || len > max_bits) return false;
    sum += 1ull << (max_bits - len);
  }
  return sum == 1ull << max_bits;
}

static_assert(IsComplete(kLiteralBits, kMaxLiteralCodeBits));
static_assert(IsComplete(kLengthBits, kMaxLengthCodeBits));
static_assert(IsComplete(kDistanceBits, kMaxDistanceCodeBits));

inline constexpr std::array<Code, 256> kLiteralCodes = CanonicalCodes(kLiteralBits);
inline constexpr std::array<Code, 16> kLengthCodes = CanonicalCodes(kLengthBits);
inline constexpr std::array<Code, 64> kDistanceCodes = CanonicalCodes(kDistanceBits);

// Spot checks against the published wire values.
static_assert(kLengthCodes[0].wire == 0x05 && kLengthCodes[15].wire == 0x00);
static_assert(kDistanceCodes[1].wire == 0x0D && kDistanceCodes[32].wire == 0x74);
static_assert(kLiteralCodes[0x20].wire == 0x0F && kLiteralCodes[0x41].wire == 0x31);
static_assert(kLiteralCodes[0x1A].wire == 0x1240 && kLiteralCodes[0xFF].wire == 0x0000);

// The length symbol of a length 2..519.
constexpr unsigned LengthSymbol(unsigned length) {
  unsigned symbol = 0;
  while (symbol + 1 < kLengthBase.size() && kLengthBase[symbol + 1] <= length) ++symbol;
  return symbol;
}

}  // namespace format
}  // namespace dcl

#include "dcl/implode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "dcl/explode.h"
#include "test_support.h"

namespace {

using dcl::ExplodeResult;
using dcl::LiteralMode;
using dcl_test::Bytes;
using dcl_test::FromHex;
using dcl_test::FromText;

constexpr LiteralMode kModes[] = {LiteralMode::Binary, LiteralMode::Ascii};
constexpr unsigned kDictionaries[] = {1024, 2048, 4096};

// The largest stream a sensible encoder may write: all literals.
size_t AllLiteralSize(size_t n, LiteralMode mode) {
  return 2 + ((mode == LiteralMode::Ascii ? 14 : 9) * n + 16 + 7) / 8;
}

TEST(Implode, RoundTripsEveryModeAndDictionary) {
  for (const auto& sample : dcl_test::Corpus()) {
    for (LiteralMode mode : kModes) {
      for (unsigned dict : kDictionaries) {
        SCOPED_TRACE(sample.name + " mode " + std::to_string(static_cast<int>(mode)) + " dict " +
                     std::to_string(dict));
        const Bytes packed = dcl::Implode(sample.data, mode, dict);
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(packed[0], static_cast<uint8_t>(mode));
        EXPECT_EQ(packed[1], dcl::format::DictionaryBits(dict));
        EXPECT_LE(packed.size(), AllLiteralSize(sample.data.size(), mode));
        Bytes out;
        size_t consumed = 0;
        ASSERT_EQ(dcl::Explode(packed, out, &consumed), ExplodeResult::Ok);
        EXPECT_EQ(out, sample.data);
        EXPECT_EQ(consumed, packed.size());  // nothing after the end code's byte
      }
    }
  }
}

// Where only one encoding is sensible the bytes are fixed: an empty input,
// a single byte, and the cheapest coding of a run (a literal, then one
// 518-byte match at distance 1).
TEST(Implode, WritesTheForcedStreamsExactly) {
  struct Case {
    Bytes input;
    LiteralMode mode;
    unsigned dict;
    const char* packed;
  };
  const Case cases[] = {
      {{}, LiteralMode::Binary, 1024, "00 04 01 ff"},
      {{}, LiteralMode::Ascii, 4096, "01 06 01 ff"},
      {FromText("A"), LiteralMode::Binary, 1024, "00 04 82 02 fe 01"},
      {FromText("A"), LiteralMode::Ascii, 1024, "01 04 e2 80 7f"},
      {Bytes(519, 'x'), LiteralMode::Binary, 1024, "00 04 f0 02 fc 87 80 7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    EXPECT_EQ(dcl_test::ToHex(dcl::Implode(c.input, c.mode, c.dict)), c.packed);
  }
}

TEST(Implode, UsesTheFarthestDistanceEachMatchMayHave) {
  // A repeat exactly one window back can be coded as a match; one byte
  // farther it cannot. The difference shows in the size.
  for (unsigned dict : kDictionaries) {
    SCOPED_TRACE(dict);
    Bytes at_edge = FromText("0123456789abcdef");
    for (size_t i = 16; i < dict; ++i) at_edge.push_back(static_cast<uint8_t>(i * 7 % 251));
    at_edge.insert(at_edge.end(), at_edge.begin(), at_edge.begin() + 16);
    const Bytes packed = dcl::Implode(at_edge, LiteralMode::Binary, dict);
    EXPECT_LT(packed.size(), AllLiteralSize(at_edge.size(), LiteralMode::Binary) - 12);
    Bytes out;
    ASSERT_EQ(dcl::Explode(packed, out), ExplodeResult::Ok);
    EXPECT_EQ(out, at_edge);
  }
}

TEST(Implode, BeatsTheWordTextFigures) {
  // Another encoder packs this text to 3283 bytes (binary) and 3275 (ASCII).
  const Bytes words = dcl_test::WordText();
  ASSERT_EQ(dcl_test::Crc32(words), 0x708e0f6bu);
  for (auto [mode, other] : {std::pair{LiteralMode::Binary, 3283u}, std::pair{LiteralMode::Ascii, 3275u}}) {
    const Bytes packed = dcl::Implode(words, mode, 4096);
    EXPECT_LE(packed.size(), other);
    Bytes out;
    ASSERT_EQ(dcl::Explode(packed, out), ExplodeResult::Ok);
    EXPECT_EQ(out, words);
  }
}

// The size of the shortest stream the format allows: the codes are fixed,
// so a shortest path by bit cost over every match at every distance (each
// length at the nearest distance reaching it) is the optimum.
size_t ShortestStream(const Bytes& data, LiteralMode mode, unsigned dict) {
  using namespace dcl::format;
  const unsigned b = DictionaryBits(dict);
  std::vector<uint64_t> cost(data.size() + 1, UINT64_MAX);
  cost[0] = 0;
  auto length_cost = [](size_t l) {
    const unsigned s = LengthSymbol(static_cast<unsigned>(l));
    return 1u + kLengthBits[s] + kLengthExtraBits[s];
  };
  for (size_t p = 0; p < data.size(); ++p) {
    const uint64_t base = cost[p];
    cost[p + 1] = std::min(cost[p + 1], base + (mode == LiteralMode::Ascii ? 1u + kLiteralBits[data[p]] : 9u));
    const size_t longest = std::min<size_t>(kMaxMatch, data.size() - p);
    if (longest < 2) continue;
    for (size_t d = 1; d <= std::min<size_t>(kShortMatchMaxDistance, p); ++d)
      if (data[p - d] == data[p] && data[p + 1 - d] == data[p + 1]) {
        cost[p + 2] = std::min<uint64_t>(cost[p + 2], base + length_cost(2) + kDistanceBits[(d - 1) >> 2] + 2);
        break;
      }
    size_t covered = 2;
    for (size_t d = 1; d <= std::min<size_t>(dict, p) && covered < longest; ++d) {
      size_t l = 0;
      while (l < longest && data[p - d + l] == data[p + l]) ++l;
      for (; covered < l; ++covered)
        cost[p + covered + 1] =
            std::min<uint64_t>(cost[p + covered + 1], base + kDistanceBits[(d - 1) >> b] + b + length_cost(covered + 1));
    }
  }
  return 2 + (cost[data.size()] + 16 + 7) / 8;
}

TEST(Implode, ComesWithinAPercentOfTheShortestStream) {
  // Words repeated near and far: a weaker match finder, or a parse that
  // weighs fewer choices, shows here long before it loses to another
  // encoder.
  const Bytes words = dcl_test::WordText();
  for (LiteralMode mode : kModes) {
    for (unsigned dict : kDictionaries) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + ", dict " + std::to_string(dict));
      const size_t shortest = ShortestStream(words, mode, dict);
      const Bytes packed = dcl::Implode(words, mode, dict);
      EXPECT_GE(packed.size(), shortest);
      EXPECT_LE(packed.size(), shortest + shortest / 100);
    }
  }
}

TEST(Implode, RefusesBadParameters) {
  const Bytes data = FromText("abc");
  for (unsigned dict : {0u, 512u, 1000u, 3072u, 8192u})
    EXPECT_THROW(dcl::Implode(data, LiteralMode::Binary, dict), std::invalid_argument) << dict;
  EXPECT_THROW(dcl::Implode(data, static_cast<LiteralMode>(2), 1024), std::invalid_argument);
}

}  // namespace

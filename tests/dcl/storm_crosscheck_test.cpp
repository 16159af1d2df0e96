// Cross-checks against StormLib, an independent codec of the same format.
#include <gtest/gtest.h>

#include "dcl/explode.h"
#include "dcl/implode.h"
#include "storm_reference.h"
#include "test_support.h"

namespace {

using dcl::ExplodeResult;
using dcl::LiteralMode;
using dcl_test::Bytes;

// Plain numbers, since the storm wrappers take an unsigned mode; the dcl calls below cast them to
// LiteralMode.
constexpr unsigned kModes[] = {0, 1};
constexpr unsigned kDictionaries[] = {1024, 2048, 4096};

std::string Label(const std::string& name, unsigned mode, unsigned dict) {
  return name + (mode ? " ascii " : " binary ") + std::to_string(dict);
}

// First make sure the harness drives StormLib as published: its output for
// these inputs is known by size and CRC-32.
TEST(StormCrossCheck, HarnessReproducesPublishedOutput) {
  // Scratch shared by every call in this test: storm::Implode clears it each time, so reuse
  // carries no state over.
  std::vector<char> work;
  Bytes values;
  for (int i = 0; i < 256; ++i) values.push_back(static_cast<uint8_t>(i));
  const Bytes words = dcl_test::WordText();
  struct Case {
    const Bytes* input;
    unsigned mode;
    size_t size;
    uint32_t crc;
  };
  // For the 256 distinct byte values in binary mode, 256 literals of 9 bits and a 16-bit end code
  // make 2320 bits, or 290 bytes; the two header bytes bring it to 292.
  for (const Case& c : {Case{&values, 1, 378, 0x76f59654u}, Case{&values, 0, 292, 0xcd0d31eeu},
                        Case{&words, 0, 3283, 0x98fdb64cu}, Case{&words, 1, 3275, 0x81404ce0u}}) {
    const Bytes packed = storm::Implode(*c.input, c.mode, 4096, work);
    EXPECT_EQ(packed.size(), c.size);
    EXPECT_EQ(dcl_test::Crc32(packed), c.crc);
  }
}

TEST(StormCrossCheck, ExplodeUnpacksStormLibStreams) {
  std::vector<char> work;
  // One area serves every sample, mode and dictionary without being cleared in between, so a
  // decode that relied on fresh contents could show up here.
  std::vector<uint8_t> area(dcl::kWorkAreaSize);
  for (const auto& sample : dcl_test::Corpus()) {
    for (unsigned mode : kModes) {
      for (unsigned dict : kDictionaries) {
        SCOPED_TRACE(Label(sample.name, mode, dict));
        const Bytes packed = storm::Implode(sample.data, mode, dict, work);
        // The wrapper returns an empty vector when implode() fails. An empty sample still packs to
        // a header and an end code, so emptiness can only mean failure.
        ASSERT_FALSE(packed.empty());
        Bytes out;
        size_t consumed = 0;
        ASSERT_EQ(dcl::Explode(packed, out, &consumed), ExplodeResult::Ok);
        EXPECT_EQ(out, sample.data);
        EXPECT_EQ(consumed, packed.size());

        size_t pos = 0;
        Bytes streamed;
        EXPECT_EQ(dcl::ExplodeStream(
                      [&](uint8_t* buffer, size_t requested) {
                        // Near the end the callback hands over what is left, then returns 0 once
                        // pos reaches packed.size().
                        const size_t n = std::min(requested, packed.size() - pos);
                        std::copy_n(packed.begin() + static_cast<ptrdiff_t>(pos), n, buffer);
                        pos += n;
                        return n;
                      },
                      [&](const uint8_t* buffer, size_t count) {
                        streamed.insert(streamed.end(), buffer, buffer + count);
                        return count;
                      },
                      area),
                  ExplodeResult::Ok);
        EXPECT_EQ(streamed, sample.data);
      }
    }
  }
}

TEST(StormCrossCheck, StormLibUnpacksImplodeStreams) {
  std::vector<char> work;
  for (const auto& sample : dcl_test::Corpus()) {
    for (unsigned mode : kModes) {
      for (unsigned dict : kDictionaries) {
        SCOPED_TRACE(Label(sample.name, mode, dict));
        Bytes packed = dcl::Implode(sample.data, static_cast<LiteralMode>(mode), dict);
        // StormLib refuses any stream under 5 bytes, even the valid 4-byte
        // stream of an empty input; a zero byte after the end code is
        // ignored by every decoder.
        if (packed.size() < 5) packed.push_back(0);
        // A failed decode still returns the bytes written before the error, so the code and the
        // data are both checked.
        const storm::Exploded out = storm::Explode(packed, work);
        EXPECT_EQ(out.code, storm::kOk);
        EXPECT_EQ(out.data, sample.data);
      }
    }
  }
}

TEST(StormCrossCheck, ImplodeIsNeverLarger) {
  std::vector<char> work;
  for (const auto& sample : dcl_test::Corpus()) {
    for (unsigned mode : kModes) {
      for (unsigned dict : kDictionaries) {
        SCOPED_TRACE(Label(sample.name, mode, dict));
        // Both sides use the same mode and dictionary. A failed storm::Implode has size 0, which
        // fails this check instead of passing it unnoticed.
        EXPECT_LE(dcl::Implode(sample.data, static_cast<LiteralMode>(mode), dict).size(),
                  storm::Implode(sample.data, mode, dict, work).size());
      }
    }
  }
}

}  // namespace

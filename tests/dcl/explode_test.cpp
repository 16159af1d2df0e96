/*
 * Tests two decoders of the same packed format: Explode, which takes a whole span and appends to a
 * vector, and ExplodeStream, which draws input and delivers output through callbacks and works in
 * memory the caller lends it. KnownStreams holds good streams with their output, MalformedStreams
 * bad ones with the exact result, output and input used. The malformed table goes through both
 * decoders, which have to agree on result and output. RunStream supplies the callbacks for most
 * streaming tests and records how much was asked for and written in each call. StreamBuilder makes
 * tokens that an encoder would not choose.
 */
#include "dcl/explode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dcl/implode.h"
#include "test_support.h"

namespace {

using dcl::ExplodeResult;
using dcl::LiteralMode;
using dcl_test::Bytes;
using dcl_test::FromHex;
using dcl_test::FromText;
using dcl_test::StreamBuilder;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }

// Streams written by other encoders, with what they unpack to. Several
// inputs appear twice: once as one encoder packs them and once hand-made
// with the longest matches and distance 1, which that encoder never uses.
struct Vector {
  // More than a label: two tests look for the beginning "the same text as 2-" to find the stream
  // with a spare last byte, so renaming that entry breaks their counts.
  const char* name;
  Bytes packed;
  Bytes unpacked;
};

// A stream starts with the mode byte (0 binary, 1 ASCII) and the dictionary byte (4, 5 or 6 for
// 1024, 2048 or 4096), followed by bits taken from the low end of each byte. In "00 04 82 02 fe
// 01" the lowest bit of 82 is 0, a literal; the next eight, the rest of 82 and the low bit of 02,
// give 0x41, an A. The 16 bits after that are the end code, and the remaining seven are padding.
std::vector<Vector> KnownStreams() {
  const Bytes fox = FromText("The quick brown fox jumps over the lazy dog.\n");
  const Bytes fox2 = Concat({fox, fox});
  // The second ABCDEFGH lies 2008 bytes behind the first. A 1024 window cannot reach it, so it is
  // written as literals again, while windows of 2048 and 4096 can copy it.
  const Bytes f = Concat({FromText("ABCDEFGH"), Repeat(0, 2000), FromText("ABCDEFGH")});
  Bytes abc;
  // Thirty bytes from three letters: a match at distance 3 that is longer than 3 reads bytes it
  // has itself just written, so copying has to go forward byte by byte.
  for (int i = 0; i < 10; ++i) abc.insert(abc.end(), {'a', 'b', 'c'});
  // The second A is at offset 1024, so the last three bytes, A and two zeros, can be one match at
  // exactly the window size. The next line does the same for 4096.
  const Bytes a1027 = Concat({FromText("A"), Repeat(0, 1023), FromText("A"), Repeat(0, 2)});
  const Bytes a4099 = Concat({FromText("A"), Repeat(0, 4095), FromText("A"), Repeat(0, 2)});
  const Bytes aiai = FromText("AIAIAIAIAIAIA");
  return {
      {"binary match at distance 2", FromHex("00 04 82 24 25 8f 80 7f"), aiai},
      {"the same text as 2-, 4- and 5-byte matches", FromHex("00 04 82 24 09 92 34 4f 7f 01 ff 00"), aiai},
      {"the same text packed a third way", FromHex("00 04 82 24 ed cd d3 5f c0 3f"), aiai},
      {"empty, binary", FromHex("00 04 01 ff"), {}},
      {"empty, ASCII", FromHex("01 06 01 ff"), {}},
      {"one binary literal", FromHex("00 04 82 02 fe 01"), FromText("A")},
      {"one ASCII literal", FromHex("01 04 e2 80 7f"), FromText("A")},
      {"ASCII text with matches",
       FromHex("01 06 2c 8a ed 41 26 5b 0c 04 cf d4 74 78 c3 d3 74 f0 1e 84 64 32 49 f5 3a 04 5b f3 ca f7 4c 07 a4 "
               "e0 3c 5d a7 e2 11 87 ca 6c c0 3f"),
       fox2},
      {"binary text with matches",
       FromHex("00 06 a8 a0 29 03 22 4e 9d 34 63 d6 80 10 23 e7 cd 1d 37 20 cc bc c1 03 42 4d 9d 36 70 e6 80 78 63 a7 "
               "8c 1c 10 74 df c3 26 8c 9e 3c 20 c8 bc 39 e3 42 21 54 66 03 fe 01"),
       fox2},
      {"long zero run, 1024 window",
       FromHex("00 04 82 08 19 42 a4 88 91 23 48 00 00 04 f0 1f 01 fc f4 0a e0 07 f0 00 dd 43 10 21 43 88 14 31 72 04 "
               "29 e0 1f"),
       f},
      {"long zero run, 2048 window",
       FromHex("00 05 82 08 19 42 a4 88 91 23 48 00 00 04 f0 1f 02 f8 b5 12 c0 4f 4f 01 ba 87 0c 78 03 fe 01"), f},
      {"long zero run, 4096 window",
       FromHex("00 06 82 08 19 42 a4 88 91 23 48 00 00 04 f0 1f 04 f0 7b 45 00 bf 96 04 e8 1e 64 c6 15 f0 0f"), f},
      {"1500 x", FromHex("00 06 f0 e0 05 f0 1f 04 f0 7b 45 80 f2 41 c0 3f"), Repeat('x', 1500)},
      {"period 3 overlap", FromHex("00 04 c2 88 19 0b cf 12 f0 0f"), abc},
      {"ASCII 2-byte match", FromHex("01 05 0e 13 57 82 83 8d 85 09 03 03 1d fa d6 01 ff"),
       FromText("ab0123456789ab")},
      {"2-byte match at distance 256", FromHex("00 04 82 08 01 00 10 48 3f 16 e0 80 7f"),
       Concat({FromText("AB"), Repeat(0, 254), FromText("AB")})},
      {"match of 518", FromHex("00 04 f0 02 fc 87 80 7f"), Repeat('x', 519)},
      {"519 x as one encoder packs it", FromHex("00 04 f0 e0 05 f0 1f f0 02 fe 01"), Repeat('x', 519)},
      {"match of 517", FromHex("00 04 f0 02 fa 87 80 7f"), Repeat('x', 518)},
      {"518 x as one encoder packs it", FromHex("00 04 f0 e0 05 f0 1f 01 ff"), Repeat('x', 518)},
      {"match at distance 1024", FromHex("00 04 82 00 04 f8 0f 01 f0 c3 01 3e e0 1f"), a1027},
      {"1027 bytes as one encoder packs them", FromHex("00 04 82 00 00 08 e0 3f 02 e2 0f 41 00 00 04 fc 03"), a1027},
      {"match at distance 4096",
       FromHex("00 06 82 00 04 f8 0f 04 f8 0f 04 f8 0f 04 f8 0f 04 f8 0f 04 f8 0f 04 f8 0f 04 30 0f 1c e0 0f f8 07"),
       a4099},
      {"4099 bytes as one encoder packs them",
       FromHex("00 06 82 00 00 08 e0 3f 08 e0 f7 8a 00 7e 2d 09 e0 e7 37 01 fc f4 28 80 1f 5f 05 f0 c3 67 01 d9 07 "
               "82 00 00 08 f8 07"),
       a4099},
  };
}

TEST(Explode, DecodesKnownStreams) {
  // The table also covers the limits of the format: 518 is the longest match, so 519 x are one
  // literal and one match, and 256 is the greatest distance of a 2-byte match.
  for (const Vector& v : KnownStreams()) {
    SCOPED_TRACE(v.name);
    Bytes out;
    size_t consumed = 0;
    EXPECT_EQ(dcl::Explode(v.packed, out, &consumed), ExplodeResult::Ok);
    EXPECT_EQ(out, v.unpacked);
    // One stream above carries a spare zero byte after its end code.
    const size_t spare = std::string_view(v.name).starts_with("the same text as 2-") ? 1 : 0;
    // The count covers the two header bytes and the byte that holds the last bit of the end code,
    // so it equals the stream's length when nothing follows.
    EXPECT_EQ(consumed, v.packed.size() - spare);
  }
}

// Streams of 256 byte values in order: no pair repeats, so every encoder
// must write exactly these literals; the published sizes and CRC-32s pin
// all 256 codes of the literal table in both modes.
TEST(Explode, AllLiteralCodesRoundTripWithPublishedChecksums) {
  Bytes values;
  for (int i = 0; i < 256; ++i) values.push_back(static_cast<uint8_t>(i));
  // Checks the input and the CRC helper before the helper is used to judge packed streams.
  ASSERT_EQ(dcl_test::Crc32(values), 0x29058c73u);
  struct Case {
    LiteralMode mode;
    size_t size;
    uint32_t crc;
    const char* head;
  };
  for (const Case& c : {Case{LiteralMode::Ascii, 378, 0x76f59654u, "01 06 20 09 fc 81 1f f0 05 3e c0 1b 78 01 4f e0"},
                        Case{LiteralMode::Binary, 292, 0xcd0d31eeu, "00 06 00 04 10 30 80 40 01 03 07 10 24 50 b0 80"}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const Bytes packed = dcl::Implode(values, c.mode, 4096);
    // The binary size can be worked out: 256 literals of 9 bits and a 16-bit end code are 2320
    // bits, or 290 bytes, plus the 2 header bytes.
    EXPECT_EQ(packed.size(), c.size);
    EXPECT_EQ(dcl_test::Crc32(packed), c.crc);
    // The first 16 bytes are compared on their own, so that a difference near the start shows as
    // bytes and not just as another checksum.
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 16), FromHex(c.head));
    Bytes out;
    EXPECT_EQ(dcl::Explode(packed, out), ExplodeResult::Ok);
    EXPECT_EQ(out, values);
  }
}

// Hand-made bad streams, one per way a stream can be wrong, with the result,
// the output of the complete tokens before the fault, and the input those
// tokens used.
struct Malformed {
  const char* name;
  Bytes packed;
  ExplodeResult result;
  Bytes output;
  // Counted in whole bytes, rounded up, with the header included. One binary literal takes 9 bits,
  // hence two bytes, and with the header that makes 4.
  size_t consumed;
};

// A refused header byte counts as used: 1 for a bad mode, 2 for a bad dictionary. The mode is
// judged before the second byte is asked for, so a lone ff is a bad mode and not a short input.
// IncompleteCode means the input ended inside a token, InputExhausted that it ended before a token
// or header byte began.
std::vector<Malformed> MalformedStreams() {
  const auto b4 = [] { return StreamBuilder(LiteralMode::Binary, 4); };
  const auto a4 = [] { return StreamBuilder(LiteralMode::Ascii, 4); };
  // The n bytes include the two header bytes, so first(x, 23) keeps 21 bytes of codes, bits 0 to
  // 167.
  const auto first = [](const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + n); };
  const Bytes aiai = FromText("AIAIAIAIAIAIA");
  // 255 bytes are one too few for a distance of 256, the nearest miss there is. They take 2295
  // bits, so 287 bytes and the header make the expected 289.
  const std::string z255(255, 'z');
  const std::string r18 = "ABCDEFGHIJKLMNOPQR";

  // Cuts that fall inside each field of a match. Binary literals are 9
  // bits. "A" + M300@1: flag at bit 9, length code 10..16, extra 17..24.
  // 18 literals + M3@17: flag 162, length code 163..164, distance code
  // 165..168; + M3@1: distance code 165..166, low bits 167..170.
  const Bytes a_m300 = b4().Literal('A').Match(300, 1).End().Finish();
  // Eighteen literals end at bit 162, so the byte boundary at 168 falls inside the match: the last
  // bit of this distance code is cut off here, and in the next stream the last three of the four
  // low bits.
  const Bytes r18_m3_17 = b4().Literals(r18).Match(3, 17).End().Finish();
  const Bytes r18_m3_1 = b4().Literals(r18).Match(3, 1).End().Finish();
  // 8 binary literals are 72 bits: the input ends exactly after a token.
  const Bytes eight_literals = b4().Literals("ABCDEFGH").Finish();
  return {
      {"no input at all", {}, ExplodeResult::InputExhausted, {}, 0},
      {"only the mode byte", FromHex("00"), ExplodeResult::InputExhausted, {}, 1},
      {"mode byte 2", FromHex("02 04 82 24 25 8f 80 7f"), ExplodeResult::BadLiteralMode, {}, 1},
      {"mode byte ff, nothing after", FromHex("ff"), ExplodeResult::BadLiteralMode, {}, 1},
      {"dictionary byte 7", FromHex("00 07 82 24 25 8f 80 7f"), ExplodeResult::BadDictionarySize, {}, 2},
      {"dictionary byte 3", FromHex("00 03 82 24 25 8f 80 7f"), ExplodeResult::BadDictionarySize, {}, 2},
      {"dictionary byte 0", FromHex("01 00 01 ff"), ExplodeResult::BadDictionarySize, {}, 2},
      {"only the header", FromHex("00 04"), ExplodeResult::InputExhausted, {}, 2},
      {"first token a match", FromHex("00 04 1f 02 fe 01"), ExplodeResult::DistanceTooFar, {}, 2},
      {"2-byte match before the start", FromHex("00 04 82 08 ed 06 fc 03"), ExplodeResult::DistanceTooFar,
       FromText("AB"), 5},
      {"3-byte match before the start", b4().Literals("AB").Match(3, 3).End().Finish(),
       ExplodeResult::DistanceTooFar, FromText("AB"), 5},
      {"2-byte match at 256 after 255 bytes", b4().Literals(z255).Match(2, 256).End().Finish(),
       ExplodeResult::DistanceTooFar, FromText(z255), 2 + (255 * 9 + 7) / 8},
      {"ASCII match before the start", a4().Literal('A').Match(4, 2).End().Finish(), ExplodeResult::DistanceTooFar,
       FromText("A"), 3},
      {"cut inside the end code", FromHex("00 04 82 24 25 8f 80"), ExplodeResult::IncompleteCode, aiai, 6},
      {"cut inside the first match", FromHex("00 04 82 24 25"), ExplodeResult::IncompleteCode, FromText("AI"), 5},
      {"no end code, zero padding", FromHex("00 04 82 08 19 02"), ExplodeResult::IncompleteCode, FromText("ABC"), 6},
      {"no end code, ends after a token", eight_literals, ExplodeResult::InputExhausted, FromText("ABCDEFGH"), 11},
      // A 13-bit ASCII literal (0x80) after its flag: 14 bits, cut at 8.
      {"cut inside an ASCII literal", first(a4().Literal(0x80).End().Finish(), 3), ExplodeResult::IncompleteCode,
       {}, 2},
      {"cut inside a length code", first(a_m300, 4), ExplodeResult::IncompleteCode, FromText("A"), 4},
      {"cut inside the extra bits", first(a_m300, 5), ExplodeResult::IncompleteCode, FromText("A"), 4},
      {"cut inside a distance code", first(r18_m3_17, 23), ExplodeResult::IncompleteCode, FromText(r18), 23},
      {"cut inside the low bits", first(r18_m3_1, 23), ExplodeResult::IncompleteCode, FromText(r18), 23},
  };
}

TEST(Explode, ReportsEachKindOfBadStream) {
  for (const Malformed& m : MalformedStreams()) {
    SCOPED_TRACE(m.name);
    Bytes out;
    // Starts at a value that no row expects, so a call that returns without setting the count is
    // noticed, even where 0 is right.
    size_t consumed = 99;
    EXPECT_EQ(dcl::Explode(m.packed, out, &consumed), m.result);
    EXPECT_EQ(out, m.output);
    EXPECT_EQ(consumed, m.consumed);
    // A stream that merely ends too early counts as bad data as well.
    EXPECT_TRUE(dcl::IsBadData(m.result));
  }
}

TEST(Explode, StopsAtTheEndCodeAndReportsWhatItUsed) {
  // Eight bytes of stream and four foreign ones, which must be neither decoded nor counted as
  // used.
  const Bytes packed = FromHex("00 04 82 24 25 8f 80 7f de ad be ef");
  Bytes out;
  size_t consumed = 0;
  EXPECT_EQ(dcl::Explode(packed, out, &consumed), ExplodeResult::Ok);
  EXPECT_EQ(out, FromText("AIAIAIAIAIAIA"));
  EXPECT_EQ(consumed, 8u);

  // Two streams back to back: the second starts where the first ended.
  const Bytes first = dcl::Implode(FromText("first stream"), LiteralMode::Ascii, 1024);
  const Bytes second = dcl::Implode(FromText("second"), LiteralMode::Binary, 4096);
  const Bytes both = Concat({first, second});
  out.clear();
  // ASSERT and not EXPECT: the next call starts at `consumed`, so a wrong count would make the
  // rest meaningless. The streams differ in mode and dictionary, which shows that nothing of the
  // first carries over.
  ASSERT_EQ(dcl::Explode(both, out, &consumed), ExplodeResult::Ok);
  ASSERT_EQ(consumed, first.size());
  ASSERT_EQ(dcl::Explode(std::span(both).subspan(consumed), out, &consumed), ExplodeResult::Ok);
  EXPECT_EQ(consumed, second.size());
  EXPECT_EQ(out, FromText("first streamsecond"));
}

// The output vector may already hold data. Distances are measured from where this call began to
// write, and a call that fails before its first complete token leaves the vector as it was.
TEST(Explode, AppendsAndNeverReachesIntoEarlierContents) {
  Bytes out = FromText("xyz");
  EXPECT_EQ(dcl::Explode(FromHex("00 04 82 24 25 8f 80 7f"), out), ExplodeResult::Ok);
  EXPECT_EQ(out, FromText("xyzAIAIAIAIAIAIA"));

  // A first-token match would find bytes in `out`, but they are not part
  // of this stream's output.
  out = FromText("xyz");
  EXPECT_EQ(dcl::Explode(FromHex("00 04 1f 02 fe 01"), out), ExplodeResult::DistanceTooFar);
  EXPECT_EQ(out, FromText("xyz"));
  EXPECT_EQ(dcl::Explode(FromHex("07 04"), out), ExplodeResult::BadLiteralMode);
  EXPECT_EQ(out, FromText("xyz"));
}

// Every proper prefix of a valid stream is reported as cut short, with the
// output of the tokens it holds completely: a prefix of the full output.
TEST(Explode, EveryPrefixOfAStreamIsTruncated) {
  for (const Vector& v : KnownStreams()) {
    SCOPED_TRACE(v.name);
    // The spare byte must not count: a prefix that lacks it alone is still a whole stream and
    // would decode as Ok, against the check below.
    const size_t used = v.packed.size() - (std::string_view(v.name).starts_with("the same text as 2-") ? 1 : 0);
    for (size_t n = 0; n < used; ++n) {
      Bytes out;
      const ExplodeResult r = dcl::Explode(std::span(v.packed).first(n), out);
      ASSERT_TRUE(r == ExplodeResult::InputExhausted || r == ExplodeResult::IncompleteCode) << n;
      // The length is checked first because the std::equal below takes no end for its second range
      // and would read past a shorter expected output.
      ASSERT_LE(out.size(), v.unpacked.size());
      ASSERT_TRUE(std::equal(out.begin(), out.end(), v.unpacked.begin())) << n;
    }
  }
}

TEST(Explode, DescribesEveryResult) {
  // The list is written out by hand, so a new result value has to be added here as well as in
  // Describe, or its missing text goes unnoticed.
  for (ExplodeResult r : {ExplodeResult::Ok, ExplodeResult::CallbackFailed, ExplodeResult::WorkAreaTooSmall,
                          ExplodeResult::InputExhausted, ExplodeResult::BadLiteralMode,
                          ExplodeResult::BadDictionarySize, ExplodeResult::DistanceTooFar,
                          ExplodeResult::IncompleteCode}) {
    EXPECT_THAT(dcl::Describe(r), ::testing::Not(::testing::StrEq("unknown result")));
  }
  EXPECT_STREQ(dcl::Describe(static_cast<ExplodeResult>(42)), "unknown result");
  // Results fall into bad data, failures of the surroundings, or neither: Ok belongs to neither
  // group, and a failing callback must not be blamed on the stream.
  EXPECT_FALSE(dcl::IsBadData(ExplodeResult::CallbackFailed));
  EXPECT_TRUE(dcl::IsEnvironmentFailure(ExplodeResult::WorkAreaTooSmall));
  EXPECT_FALSE(dcl::IsEnvironmentFailure(ExplodeResult::Ok) || dcl::IsBadData(ExplodeResult::Ok));
}

// --- The callback front --------------------------------------------------

// Feeds `packed` to ExplodeStream, `chunk` bytes at most per read (0: as
// many as asked), and records every call.
struct StreamRun {
  ExplodeResult result;
  Bytes output;
  // The size asked for in each read, not the number of bytes given back.
  std::vector<size_t> requests;
  // The size of each write, including one that was then made to fail; that one is missing from
  // `output`.
  std::vector<size_t> pieces;
};

// fail_write_at counts writes from 0; SIZE_MAX is never reached, so by default no write fails.
StreamRun RunStream(const Bytes& packed, size_t chunk = 0, size_t fail_write_at = SIZE_MAX) {
  StreamRun run;
  size_t pos = 0;
  // Filled with a pattern that is not zero, so a decoder that relied on a cleared work area would
  // go wrong here.
  std::vector<uint8_t> work(dcl::kWorkAreaSize, 0xA5);
  run.result = dcl::ExplodeStream(
      [&](uint8_t* buffer, size_t requested) {
        run.requests.push_back(requested);
        // Once the input is used up this gives 0, which is how the decoder learns of the end.
        size_t n = std::min(requested, packed.size() - pos);
        if (chunk) n = std::min(n, chunk);
        // An empty stream may have a null data pointer, and memcpy must not be given one, even for
        // zero bytes.
        if (n > 0) std::memcpy(buffer, packed.data() + pos, n);
        pos += n;
        return n;
      },
      [&](const uint8_t* buffer, size_t count) -> size_t {
        run.pieces.push_back(count);
        // The size has already been recorded, so the index of this write is one less than the
        // number of pieces. Returning 0 instead of the full count is what tells the decoder of the
        // failure.
        if (run.pieces.size() - 1 == fail_write_at) return 0;
        run.output.insert(run.output.end(), buffer, buffer + count);
        return count;
      },
      work);
  return run;
}

TEST(ExplodeStream, ReadsInRequestsOf2048AndWritesPiecesOf4096) {
  // 15000 bytes are three full pieces of 4096, or 12288, and a last one of 2712.
  const Bytes data = Concat({dcl_test::CorpusSample("text"), dcl_test::CorpusSample("random")});
  ASSERT_EQ(data.size(), 15000u);
  const Bytes packed = dcl::Implode(data, LiteralMode::Binary, 4096);
  // More than two requests' worth of input, so that at least three reads are needed and the checks
  // on them mean something.
  ASSERT_GT(packed.size(), 2 * dcl::kReadRequestSize);
  const StreamRun run = RunStream(packed);
  EXPECT_EQ(run.result, ExplodeResult::Ok);
  EXPECT_EQ(run.output, data);
  // The request stays the same for every read, also near the end of the input; the decoder has no
  // knowledge of how much is left.
  EXPECT_THAT(run.requests, ::testing::Each(dcl::kReadRequestSize));
  EXPECT_THAT(run.pieces, ::testing::ElementsAre(4096, 4096, 4096, 2712));

  // Output of exactly two pieces: no empty third write.
  const StreamRun even = RunStream(dcl::Implode(Bytes(8192, 7), LiteralMode::Binary, 1024));
  EXPECT_EQ(even.result, ExplodeResult::Ok);
  EXPECT_THAT(even.pieces, ::testing::ElementsAre(4096, 4096));
  EXPECT_EQ(even.output, Bytes(8192, 7));

  // Empty output: no write at all.
  const StreamRun none = RunStream(FromHex("00 04 01 ff"));
  EXPECT_EQ(none.result, ExplodeResult::Ok);
  EXPECT_TRUE(none.pieces.empty());
}

// Outputs many times the decoders' buffers: the streaming window slides
// many times with matches reaching back across each slide, and the span
// decoder's output grows far past its first guess (a run of one byte packs
// about 190 times).
TEST(ExplodeStream, LongOutputsAcrossManyWindowsAndGrowth) {
  Bytes data;
  // Text and random samples alternate, cut to the whole, a half or a third, with runs of 0 to 2800
  // equal bytes between them. The uneven lengths make matches and window slides meet at ever
  // different places.
  for (int i = 0; data.size() < 150000; ++i) {
    const Bytes& sample = dcl_test::CorpusSample(i % 2 ? "text" : "random");
    data.insert(data.end(), sample.begin(), sample.begin() + static_cast<ptrdiff_t>(sample.size() / (1 + i % 3)));
    data.insert(data.end(), static_cast<size_t>(700 * (i % 5)), static_cast<uint8_t>(i));
  }
  const Bytes run_of_one(200000, 0x5A);
  // The cast gives both pointers the same type, which the braced list needs because one vector is
  // const and the other is not.
  for (const Bytes* input : {static_cast<const Bytes*>(&data), &run_of_one})
    for (unsigned dict : {1024u, 4096u}) {
      const Bytes packed = dcl::Implode(*input, LiteralMode::Ascii, dict);
      // Three bytes stand in front, so growth of the vector has to preserve them and count
      // distances from behind them.
      Bytes out = {1, 2, 3};
      ASSERT_EQ(dcl::Explode(packed, out), ExplodeResult::Ok);
      EXPECT_TRUE(std::equal(out.begin() + 3, out.end(), input->begin(), input->end())) << dict;
      const StreamRun run = RunStream(packed);
      EXPECT_EQ(run.result, ExplodeResult::Ok);
      EXPECT_EQ(run.output, *input) << dict;
      ASSERT_FALSE(run.pieces.empty());
      // Just the last piece may be short. The assertion above guards end() - 1, which an empty
      // list does not have.
      EXPECT_TRUE(std::all_of(run.pieces.begin(), run.pieces.end() - 1, [](size_t n) { return n == 4096; }));
    }
}

TEST(ExplodeStream, AcceptsShortReadsAndReadsPastTheStream) {
  for (const auto& sample : dcl_test::Corpus()) {
    SCOPED_TRACE(sample.name);
    const Bytes packed = dcl::Implode(sample.data, LiteralMode::Ascii, 2048);
    // A chunk of 1 makes each code that is longer than a byte span several reads, 3 splits at
    // other places, and 0 gives as much as is asked for.
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{0}}) {
      // The nine bytes behind the stream may be fetched with its end, since reads are made in
      // blocks, but they must not alter the result or the output.
      const StreamRun run = RunStream(Concat({packed, FromHex("01 02 03 04 05 06 07 08 09")}), chunk);
      EXPECT_EQ(run.result, ExplodeResult::Ok) << chunk;
      EXPECT_EQ(run.output, sample.data) << chunk;
    }
  }
}

TEST(ExplodeStream, AgreesWithTheSpanDecoderOnBadStreams) {
  for (const Malformed& m : MalformedStreams()) {
    SCOPED_TRACE(m.name);
    for (size_t chunk : {size_t{1}, size_t{0}}) {
      const StreamRun run = RunStream(m.packed, chunk);
      EXPECT_EQ(run.result, m.result);
      // What was decoded before the fault is still delivered, in a last short write, just as the
      // span decoder leaves it in its vector.
      EXPECT_EQ(run.output, m.output);
    }
  }
}

TEST(ExplodeStream, WriteFailureStopsAtOnce) {
  const Bytes data = Concat({dcl_test::CorpusSample("text"), dcl_test::CorpusSample("binary")});  // 21000
  const Bytes packed = dcl::Implode(data, LiteralMode::Binary, 4096);
  // 21000 bytes make five full pieces and one of 520, so the failures hit the first write, a
  // middle one and the short last one.
  for (size_t fail_at : {size_t{0}, size_t{2}, size_t{5}}) {
    const StreamRun run = RunStream(packed, 0, fail_at);
    EXPECT_EQ(run.result, ExplodeResult::CallbackFailed) << fail_at;
    EXPECT_EQ(run.pieces.size(), fail_at + 1);  // nothing after the failed call
    // The full pieces before the failed one have arrived: for write 5 that is 20480 bytes.
    EXPECT_EQ(run.output, Bytes(data.begin(), data.begin() + 4096 * fail_at));
  }
  // A failure of the last, short piece after a bad stream is reported as
  // the callback's, not the stream's.
  const StreamRun cut = RunStream(FromHex("00 04 82 24 25"), 0, 0);
  EXPECT_EQ(cut.result, ExplodeResult::CallbackFailed);
}

// A count above the request would mean bytes beyond the buffer offered, so it has to be refused on
// whichever read it comes.
TEST(ExplodeStream, RejectsAReaderThatClaimsMoreThanAsked) {
  std::vector<uint8_t> work(dcl::kWorkAreaSize);
  const Bytes packed = dcl::Implode(Bytes(20000, 'q'), LiteralMode::Binary, 1024);
  for (int liar : {0, 1, 2}) {  // lies at the first, second or third read
    int reads = 0;
    size_t pos = 0, written = 0;
    const ExplodeResult r = dcl::ExplodeStream(
        [&](uint8_t* buffer, size_t requested) -> size_t {
          // Nothing is copied here; the return value alone is false. It is one more than asked
          // for, the smallest excess possible.
          if (reads++ == liar) return requested + 1;
          // One byte at a time, so that there is a second and a third read early on: the false
          // count comes before the stream, right after the mode byte, or after the dictionary
          // byte.
          const size_t n = std::min<size_t>({requested, packed.size() - pos, 1});
          std::memcpy(buffer, packed.data() + pos, n);
          pos += n;
          return n;
        },
        [&](const uint8_t*, size_t count) {
          written += count;
          return count;
        },
        work);
    EXPECT_EQ(r, ExplodeResult::CallbackFailed) << liar;
    // At most the two header bytes had arrived truthfully, so there is nothing to write.
    EXPECT_EQ(written, 0u);
  }
}

TEST(ExplodeStream, NeedsItsWorkAreaAndNoMore) {
  bool called = false;
  // One byte too small. The size must be checked before either callback runs, so that a refused
  // call has used none of the caller's input.
  std::vector<uint8_t> small(dcl::kWorkAreaSize - 1);
  EXPECT_EQ(dcl::ExplodeStream(
                [&](uint8_t*, size_t) -> size_t {
                  called = true;
                  return 0;
                },
                [&](const uint8_t*, size_t n) {
                  called = true;
                  return n;
                },
                small),
            ExplodeResult::WorkAreaTooSmall);
  EXPECT_FALSE(called);

  // Exactly kWorkAreaSize bytes, whatever they hold, with guards around.
  const Bytes data = Concat({dcl_test::CorpusSample("text"), Bytes(5000, 1), dcl_test::CorpusSample("random")});
  const Bytes packed = dcl::Implode(data, LiteralMode::Ascii, 4096);
  for (uint8_t fill : {0x00, 0xFF}) {
    // 32 guard bytes lie on each side of the area. Their value differs from both fills, so a write
    // just outside the span shows up in the checks at the end of the loop.
    std::vector<uint8_t> area(dcl::kWorkAreaSize + 64, 0x5A);
    std::fill(area.begin() + 32, area.end() - 32, fill);
    size_t pos = 0;
    Bytes out;
    const ExplodeResult r = dcl::ExplodeStream(
        [&](uint8_t* buffer, size_t requested) {
          const size_t n = std::min(requested, packed.size() - pos);
          std::memcpy(buffer, packed.data() + pos, n);
          pos += n;
          return n;
        },
        [&](const uint8_t* buffer, size_t count) {
          out.insert(out.end(), buffer, buffer + count);
          return count;
        },
        std::span(area).subspan(32, dcl::kWorkAreaSize));
    EXPECT_EQ(r, ExplodeResult::Ok);
    EXPECT_EQ(out, data);
    EXPECT_TRUE(std::all_of(area.begin(), area.begin() + 32, [](uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(std::all_of(area.end() - 32, area.end(), [](uint8_t b) { return b == 0x5A; }));
  }
}

}  // namespace

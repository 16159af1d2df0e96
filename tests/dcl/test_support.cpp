/*
 * Supplies inputs and helpers for codec tests: hex and text conversion, a CRC-32, a builder that
 * writes streams code by code, and generated sample data. StreamBuilder sends literals, matches
 * and the end code through RawBits, and Finish puts the two header bytes in front. The generators
 * start from fixed seeds, so the samples are the same on every run.
 */
#include "test_support.h"

#include <cstdio>
#include <stdexcept>

namespace dcl_test {

// Other characters are skipped, even between the two digits of a byte, so "0 4" gives 04. An odd
// digit left at the end throws.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  unsigned value = 0;
  int digits = 0;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    value = value << 4 | static_cast<unsigned>(v);
    if (++digits == 2) {
      out.push_back(static_cast<uint8_t>(value));
      value = 0;
      digits = 0;
    }
  }
  if (digits != 0) throw std::invalid_argument("odd number of hex digits");
  return out;
}

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string ToHex(const Bytes& bytes) {
  std::string s;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, s.empty() ? "%02x" : " %02x", b);
    s += buf;
  }
  return s;
}

uint32_t Crc32(const Bytes& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

StreamBuilder::StreamBuilder(dcl::LiteralMode mode, unsigned dictionary_bits)
    : mode_(mode), dictionary_bits_(dictionary_bits) {}

// Bits go in from the lowest up, each byte filling from bit 0. In binary mode the literal 0x41 is
// a 0 flag and then 0x41, giving a first byte of 0x82 and one 0 bit in the next. The count may be
// at most 32, as a larger shift is undefined.
StreamBuilder& StreamBuilder::RawBits(uint32_t value, unsigned bits) {
  for (unsigned i = 0; i < bits; ++i, ++bit_count_) {
    if (bit_count_ % 8 == 0) data_.push_back(0);
    data_.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (bit_count_ % 8));
  }
  return *this;
}

StreamBuilder& StreamBuilder::Literal(uint8_t byte) {
  RawBits(0, 1);
  if (mode_ == dcl::LiteralMode::Binary) return RawBits(byte, 8);
  const dcl::format::Code c = dcl::format::kLiteralCodes[byte];
  return RawBits(c.wire, c.bits);
}

StreamBuilder& StreamBuilder::Literals(std::string_view text) {
  for (char c : text) Literal(static_cast<uint8_t>(c));
  return *this;
}

// The distance is stored less one and split: the high part as a code, the low bits raw. With 4
// dictionary bits, length 3 and distance 300, d is 299, so the code for 18 is followed by the low
// bits 11. Length 2 has its own split. The arguments are not checked here.
StreamBuilder& StreamBuilder::Match(unsigned length, unsigned distance) {
  using namespace dcl::format;
  const unsigned s = LengthSymbol(length);
  RawBits(1, 1);
  RawBits(kLengthCodes[s].wire, kLengthCodes[s].bits);
  RawBits(length - kLengthBase[s], kLengthExtraBits[s]);
  // The end code carries no distance; returning here also keeps the 0 passed by End from wrapping
  // in distance - 1.
  if (length == kEndLength) return *this;
  const unsigned low_bits = length == 2 ? kShortMatchLowBits : dictionary_bits_;
  const unsigned d = distance - 1;
  RawBits(kDistanceCodes[d >> low_bits].wire, kDistanceCodes[d >> low_bits].bits);
  return RawBits(d & ((1u << low_bits) - 1), low_bits);
}

StreamBuilder& StreamBuilder::End() { return Match(dcl::format::kEndLength, 0); }

// Adds no end code, so a stream built without End stays unterminated. Unused bits of the last byte
// are zero.
Bytes StreamBuilder::Finish() const {
  Bytes out{static_cast<uint8_t>(mode_), static_cast<uint8_t>(dictionary_bits_)};
  out.insert(out.end(), data_.begin(), data_.end());
  return out;
}

namespace {

// Callers take the high bits because the low bits of a generator modulo 2^32 repeat after short
// cycles.
uint32_t NextLcg(uint32_t& s) { return s = s * 1103515245u + 12345u; }

Bytes Text(size_t size) {
  static constexpr const char* kWords[] = {"the ", "menu ", "shows ", "a ", "picture ", "and ", "plays ",
                                           "music\r\n", "of ", "banks ", "entries ", "packed, "};
  Bytes out;
  uint32_t s = 7;
  while (out.size() < size) {
    const char* w = kWords[(NextLcg(s) >> 16) % 12];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
  }
  out.resize(size);
  return out;
}

Bytes Random(size_t size, uint32_t seed) {
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(NextLcg(seed) >> 24);
  return out;
}

// Structured binary: records of small counters, zeros and a few random bytes.
Bytes Binary(size_t size) {
  Bytes out;
  uint32_t s = 99;
  for (uint16_t n = 0; out.size() < size; ++n) {
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(NextLcg(s) >> 28));
    if ((NextLcg(s) >> 24) < 40) out.push_back(static_cast<uint8_t>(NextLcg(s) >> 24));
  }
  out.resize(size);
  return out;
}

// `a` + filler + `a` again exactly `distance` bytes after its start.
Bytes RepeatAt(size_t distance) {
  Bytes out = FromText("ABCDEFGH");
  // The 8 opening bytes plus distance - 8 of filler put the second copy in place: for 256 the
  // filler is 248 bytes. A distance under 8 would wrap to a huge size.
  Bytes filler = Random(distance - 8, static_cast<uint32_t>(distance));
  out.insert(out.end(), filler.begin(), filler.end());
  out.insert(out.end(), {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
  return out;
}

}  // namespace

const std::vector<Sample>& Corpus() {
  static const std::vector<Sample> corpus = [] {
    std::vector<Sample> c;
    c.push_back({"empty", {}});
    c.push_back({"one byte", {0x41}});
    c.push_back({"two bytes", {0x00, 0xFF}});
    c.push_back({"run of 519", Bytes(519, 'x')});   // a match of exactly 518
    c.push_back({"run of 520", Bytes(520, 'x')});
    c.push_back({"run of 5000", Bytes(5000, 0)});
    Bytes periodic;
    for (int i = 0; i < 400; ++i) periodic.push_back(static_cast<uint8_t>("abc"[i % 3]));
    c.push_back({"period 3", periodic});           // overlapping matches
    Bytes pair_runs;
    for (int i = 0; i < 300; ++i) pair_runs.insert(pair_runs.end(), {0x10, 0x20, 0x10, 0x20, static_cast<uint8_t>(i)});
    c.push_back({"short repeats", pair_runs});      // 2-byte matches
    c.push_back({"repeat at 256", RepeatAt(256)});
    c.push_back({"repeat at 257", RepeatAt(257)});
    // 1024 is in reach of every dictionary size tested, 1025 needs at least 2048, and 4097 is
    // beyond them all.
    c.push_back({"repeat at 1024", RepeatAt(1024)});
    c.push_back({"repeat at 1025", RepeatAt(1025)});
    c.push_back({"repeat at 2048", RepeatAt(2048)});
    c.push_back({"repeat at 4096", RepeatAt(4096)});
    c.push_back({"repeat at 4097", RepeatAt(4097)});
    Bytes all_values;
    for (int i = 0; i < 256; ++i) all_values.push_back(static_cast<uint8_t>(i));
    c.push_back({"all byte values", all_values});
    c.push_back({"text", Text(12000)});
    c.push_back({"binary", Binary(9000)});
    c.push_back({"random", Random(3000, 5)});
    Bytes mixed = Text(3000);
    Bytes r = Random(2000, 11);
    mixed.insert(mixed.end(), r.begin(), r.end());
    mixed.insert(mixed.end(), 700, 0xEE);
    Bytes t = Text(2500);
    // These 2500 bytes repeat the start of the sample, but from 5700 bytes back, beyond a
    // 4096-byte window.
    mixed.insert(mixed.end(), t.begin(), t.end());
    c.push_back({"mixed", mixed});
    return c;
  }();
  return corpus;
}

const Bytes& CorpusSample(std::string_view name) {
  for (const Sample& s : Corpus())
    if (s.name == name) return s.data;
  throw std::invalid_argument("no such sample");
}

// Tests hold this text to a fixed CRC-32 and compare its packed sizes with fixed figures, so the
// words, their order, the seed, the index formula and the length must stay unchanged.
Bytes WordText() {
  static constexpr const char* kWords[] = {"alpha ", "beta ", "gamma ", "delta ", "eps\n", "zeta ", "eta ", "theta "};
  Bytes out;
  uint32_t s = 1;
  while (out.size() < 20000) {
    const char* w = kWords[(NextLcg(s) >> 16) % 8];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
  }
  out.resize(20000);
  return out;
}

}  // namespace dcl_test

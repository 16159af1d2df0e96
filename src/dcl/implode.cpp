#include "dcl/implode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace dcl {
namespace {

using namespace format;

// A code or a group of fields written as one LSB-first value.
struct Field {
  uint16_t value;
  uint8_t bits;
};

// Flag bit, length code and extra bits of every length 2..519, as one field.
constexpr auto kLengthFields = [] {
  std::array<Field, kEndLength + 1> fields{};
  for (unsigned length = kMinMatch; length <= kEndLength; ++length) {
    const unsigned s = LengthSymbol(length);
    const Code c = kLengthCodes[s];
    const unsigned extra = length - kLengthBase[s];
    fields[length] = {static_cast<uint16_t>(1u | c.wire << 1 | extra << (1 + c.bits)),
                      static_cast<uint8_t>(1 + c.bits + kLengthExtraBits[s])};
  }
  return fields;
}();
static_assert(kLengthFields[kEndLength].value == 0xFF01 && kLengthFields[kEndLength].bits == 16);

// Flag bit and code of every literal in ASCII mode.
constexpr auto kAsciiLiteralFields = [] {
  std::array<Field, 256> fields{};
  for (unsigned byte = 0; byte < 256; ++byte)
    fields[byte] = {static_cast<uint16_t>(kLiteralCodes[byte].wire << 1),
                    static_cast<uint8_t>(1 + kLiteralCodes[byte].bits)};
  return fields;
}();

class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : out_(out) {}
  void Put(uint32_t value, unsigned bits) {
    acc_ |= static_cast<uint64_t>(value) << count_;
    count_ += bits;
    if (count_ >= 32) {
      const uint32_t word = static_cast<uint32_t>(acc_);
      for (int i = 0; i < 4; ++i) out_[i] = static_cast<uint8_t>(word >> (8 * i));
      out_ += 4;
      acc_ >>= 32;
      count_ -= 32;
    }
  }
  // Pads with zero bits to the byte boundary; returns the end of the output.
  uint8_t* Finish() {
    for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0) {
      *out_++ = static_cast<uint8_t>(acc_);
      acc_ >>= 8;
    }
    return out_;
  }

 private:
  uint8_t* out_;
  uint64_t acc_ = 0;
  unsigned count_ = 0;
};

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Length of the common prefix of a and b, at most `limit` bytes.
inline unsigned MatchLength(const uint8_t* a, const uint8_t* b, unsigned limit) {
  unsigned n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (n + 8 <= limit) {
      const uint64_t diff = Load64(a + n) ^ Load64(b + n);
      if (diff != 0) return n + static_cast<unsigned>(std::countr_zero(diff)) / 8;
      n += 8;
    }
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// The parse works on blocks of input positions; a shortest path by bit cost
// is found through each block, matches ending at its end at the latest.
constexpr unsigned kBlockSize = 1u << 14;
// Matches at least this long are taken as found without weighing the
// positions they cover: the cost difference is a bit or two at most.
constexpr unsigned kNiceLength = 96;
// How many tree nodes one search visits at most.
constexpr unsigned kMaxTreeDepth = 32;
// Table sizes, in bits of the index: 16 entries per input byte, up to these
// (3-byte matches are the ones most often lost to a colliding entry), so
// that a small input does not pay for clearing large tables and a window's
// worth of positions rarely collide.
constexpr unsigned kMaxHashBits = 15;
constexpr unsigned kMaxTripleHashBits = 16;
constexpr unsigned TableBits(size_t size, unsigned max_bits) {
  unsigned bits = 8;
  while (bits < max_bits && (size_t{1} << bits) < 16 * size) ++bits;
  return bits;
}
// Positions are stored plus kBias, so that 0, "no position", lies farther
// back than any window.
constexpr uint32_t kBias = 2 * kMaxDictionarySize;

constexpr auto kLengthCost = [] {
  std::array<uint8_t, kMaxMatch + 1> cost{};
  for (unsigned length = kMinMatch; length <= kMaxMatch; ++length) cost[length] = kLengthFields[length].bits;
  return cost;
}();

// For each length, the next length that ends a run of lengths of one cost
// (3, 5, 8, 9, 11, 15, 23, 39, 71, 135, 263, 518).
constexpr auto kNextCandidate = [] {
  std::array<uint16_t, kMaxMatch + 2> next{};
  next[kMaxMatch + 1] = kMaxMatch + 1;
  for (unsigned length = kMaxMatch + 1; length-- > 0;) {
    const bool top = length == kMaxMatch || (length >= 3 && kLengthCost[length + 1] != kLengthCost[length]);
    next[length] = top ? static_cast<uint16_t>(length) : next[length + 1];
  }
  return next;
}();

class Encoder {
 public:
  Encoder(std::span<const uint8_t> in, LiteralMode mode, unsigned dictionary_bits)
      : data_(in.data()),
        size_(static_cast<uint32_t>(in.size())),
        ascii_(mode == LiteralMode::Ascii),
        dictionary_bits_(dictionary_bits),
        window_(1u << (dictionary_bits + 6)),
        pair_bits_(TableBits(in.size(), 16)),
        triple_bits_(TableBits(in.size(), kMaxTripleHashBits)),
        hash_bits_(TableBits(in.size(), kMaxHashBits)),
        last2_(size_t{1} << pair_bits_, 0),
        last3_(size_t{1} << triple_bits_, 0),
        roots_(size_t{1} << hash_bits_, 0),
        // Links for the last two windows of positions: a search leaves the
        // window before it meets a reused slot. Small windows keep the tree
        // in the first-level cache.
        tree_mask_(2 * window_ - 1),
        tree_(2 * (tree_mask_ + 1), 0),
        nodes_(std::min<size_t>(in.size(), kBlockSize) + 1),
        path_(std::min<size_t>(in.size(), kBlockSize)) {
    for (unsigned byte = 0; byte < 256; ++byte)
      literal_cost_[byte] = ascii_ ? kAsciiLiteralFields[byte].bits : 9;
  }

  uint8_t* Encode(uint8_t* out) {
    BitWriter writer(out);
    for (uint32_t start = 0; start < size_;) {
      const uint32_t end = std::min<uint32_t>(size_, start + kBlockSize);
      ParseBlock(start, end);
      EmitBlock(start, end, writer);
      start = end;
    }
    writer.Put(kLengthFields[kEndLength].value, kLengthFields[kEndLength].bits);
    return writer.Finish();
  }

 private:
  static constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();
  struct Node {
    uint32_t cost;
    uint16_t length;  // of the token that ends here: 1 = literal
    uint16_t distance;
  };
  struct Match {
    uint32_t length;
    uint32_t distance;
  };

  uint32_t DistanceCost(uint32_t distance) const {
    return kDistanceBits[(distance - 1) >> dictionary_bits_] + dictionary_bits_;
  }
  static uint32_t ShortDistanceCost(uint32_t distance) {
    return kDistanceBits[(distance - 1) >> kShortMatchLowBits] + kShortMatchLowBits;
  }
  uint32_t Pair(uint32_t pos) const {
    uint16_t v16;
    std::memcpy(&v16, data_ + pos, sizeof v16);
    const uint32_t v = v16;
    return pair_bits_ == 16 ? v : (v * 2654435761u) >> (32 - pair_bits_);
  }
  uint32_t Hash3(uint32_t pos) const {
    const uint32_t v = pos + 4 <= size_ ? Load32(data_ + pos) & 0xFFFFFFu
                                        : data_[pos] | data_[pos + 1] << 8 | data_[pos + 2] << 16;
    return (v * 2654435761u) >> (32 - triple_bits_);
  }
  uint32_t Hash4(uint32_t pos) const { return (Load32(data_ + pos) * 2654435761u) >> (32 - hash_bits_); }

  // The nearest 2- and 3-byte matches come from tables of the latest
  // position of each pair and 3-byte hash. They hold positions modulo
  // 2^16, read back as distances modulo 2^16: an entry left from long ago
  // can alias a near position, so each candidate is checked against the
  // data before use.
  using Slot = uint16_t;
  static uint32_t Back(uint32_t pos, Slot slot) { return (pos - slot) & 0xFFFFu; }

  // Longer matches come from a binary tree per 4-byte hash that orders the
  // earlier positions by the bytes following them; the latest position is
  // the root. Inserting a position walks down from the root, which passes
  // the positions sharing the longest prefixes with it, and rebuilds the
  // tree with it as the new root. (With a 4-byte key the tree finds the
  // 4- and 5-byte matches too, the nearest of each length, which a table
  // of the latest position per 4-byte hash did less well: measured, 0.4%
  // smaller on the executable and 0.5% on the picture, for 10% more work
  // on text.)
  // Inserts `pos`; with kFind, lists each match longer than `best` met on
  // the way (lengths increasing), and returns their count. Compares stop
  // at `limit` bytes; a position matching that far takes the old one's
  // place, as their order beyond it is unknown.
  template <bool kFind>
  [[gnu::always_inline]] unsigned TreeInsert(uint32_t pos, uint32_t limit, uint32_t best, Match* matches) {
    uint32_t& root = roots_[Hash4(pos)];
    uint32_t cur = root;
    root = pos + kBias;
    uint32_t* smaller = &tree_[2 * (pos & tree_mask_)];  // where the next node below `pos` hangs
    uint32_t* larger = smaller + 1;
    uint32_t smaller_length = 0, larger_length = 0;
    unsigned found = 0;
    const uint8_t* here = data_ + pos;
    for (unsigned depth = kMaxTreeDepth;; --depth) {
      const uint32_t distance = pos + kBias - cur;
      if (distance > window_ || depth == 0) {
        *smaller = *larger = 0;
        break;
      }
      const uint32_t node = cur - kBias;
      uint32_t* links = &tree_[2 * (node & tree_mask_)];
      const uint8_t* there = data_ + node;
      uint32_t length = std::min(smaller_length, larger_length);
      length += MatchLength(there + length, here + length, limit - length);
      if (kFind && length > best) {
        best = length;
        matches[found++] = {length, distance};
      }
      if (length == limit) {
        *smaller = links[0];
        *larger = links[1];
        break;
      }
      if (there[length] < here[length]) {
        *smaller = cur;
        smaller = &links[1];
        cur = *smaller;
        smaller_length = length;
      } else {
        *larger = cur;
        larger = &links[0];
        cur = *larger;
        larger_length = length;
      }
    }
    return found;
  }

  // Records `pos` everywhere without looking for matches.
  void Skip(uint32_t pos) {
    const uint32_t left = size_ - pos;
    if (left < 2) return;
    last2_[Pair(pos)] = static_cast<Slot>(pos);
    if (left < 3) return;
    last3_[Hash3(pos)] = static_cast<Slot>(pos);
    if (left < 8 || InsideRun(pos)) return;
    TreeInsert<false>(pos, std::min(kNiceLength, left), 0, nullptr);
  }

  // Positions inside a run of one byte or of a byte pair stay out of the
  // tree. Inserted in order they would make it a long list, and a search
  // would see only the nearest few of them. Their nearest 3-byte match
  // (distance 1 or 2) serves them; the run's first and last positions are
  // in the tree and lead to earlier runs.
  bool InsideRun(uint32_t pos) const {
    if (pos < 2) return false;
    const uint32_t v = Load32(data_ + pos);
    return v == Load32(data_ + pos - 1) || v == Load32(data_ + pos - 2);
  }

  void ParseBlock(uint32_t start, uint32_t end) {
    const uint32_t block = end - start;
    for (uint32_t k = 1; k <= block; ++k) nodes_[k].cost = kUnreached;
    nodes_[0].cost = 0;
    std::array<Match, kMaxTreeDepth + 2> matches;
    offered_[0].count = offered_[1].count = 0;
    for (uint32_t pos = start; pos < end;) {
      const uint32_t k = pos - start;
      const uint32_t base = nodes_[k].cost;
      const uint8_t* here = data_ + pos;
      Relax(k + 1, base + literal_cost_[*here], 1, 0);
      current_ ^= 1;
      offered_[current_].count = 0;

      const uint32_t left = size_ - pos;
      if (left < 2) {
        searched_ = false;
        ++pos;
        continue;
      }
      const uint32_t max_length = std::min(kMaxMatch, end - pos);  // what may be used in this block
      Slot& pair = last2_[Pair(pos)];
      const uint32_t pair_distance = Back(pos, pair);
      pair = static_cast<Slot>(pos);
      if (max_length >= kMinMatch && pair_distance != 0 && pair_distance <= std::min(kShortMatchMaxDistance, pos) &&
          here[-static_cast<ptrdiff_t>(pair_distance)] == here[0] &&
          here[1 - static_cast<ptrdiff_t>(pair_distance)] == here[1])
        Relax(k + 2, base + kLengthCost[2] + ShortDistanceCost(pair_distance), 2, pair_distance);
      if (left < 3) {
        searched_ = false;
        ++pos;
        continue;
      }

      const uint32_t limit = std::min(kNiceLength, left);
      const uint32_t reach = std::min(window_, pos);
      unsigned count = 0;
      Slot& triple = last3_[Hash3(pos)];
      const uint32_t triple_distance = Back(pos, triple);
      triple = static_cast<Slot>(pos);
      if (triple_distance != 0 && triple_distance <= reach) {
        const uint32_t length = MatchLength(here - triple_distance, here, limit);
        if (length >= 3) matches[count++] = {length, triple_distance};
      }
      const bool searched_before = searched_;
      searched_ = left >= 8 && !InsideRun(pos);
      if (searched_) count += TreeInsert<true>(pos, limit, count ? matches[count - 1].length : 2, &matches[count]);
      if (count == 0) {
        ++pos;
        continue;
      }

      const Match longest = matches[count - 1];
      if (longest.length >= kNiceLength) {
        const uint32_t length = MatchLength(here - longest.distance, here, max_length);
        if (length >= kNiceLength) {
          // Take the long match and step over what it covers.
          Relax(k + length, base + DistanceCost(longest.distance) + kLengthCost[length], length, longest.distance);
          ExtendBack(pos, start, length, longest.distance);
          for (uint32_t p = pos + 1; p < pos + length; ++p) Skip(p);
          offered_[current_].count = 0;
          searched_ = false;
          pos += length;
          continue;
        }
      }

      // Each length is offered at the cheapest (nearest) distance of the
      // matches that reach it. The shorter matches offer every length they
      // add; the longest, whose lengths go on where no other match does,
      // offers only its own and the last length of each cost below it
      // (kNextCandidate): cutting it short elsewhere costs as much and
      // seldom leads anywhere better, and it is where most of the work was.
      uint32_t nearest = matches[count - 1].distance;
      for (unsigned i = count - 1; i-- > 0;) {
        nearest = std::min(nearest, matches[i].distance);
        matches[i].distance = nearest;
      }
      uint32_t covered = 2;
      for (unsigned i = 0; i < count && covered < max_length; ++i) {
        const uint32_t length = std::min(matches[i].length, max_length);
        const uint32_t cost = base + DistanceCost(matches[i].distance);
        if (i + 1 < count) {
          for (uint32_t len = covered + 1; len < length; ++len)
            Relax(k + len, cost + kLengthCost[len], len, matches[i].distance);
        } else {
          for (uint32_t len = kNextCandidate[covered + 1]; len < length; len = kNextCandidate[len + 1])
            Relax(k + len, cost + kLengthCost[len], len, matches[i].distance);
        }
        Relax(k + length, cost + kLengthCost[length], length, matches[i].distance);
        covered = length;
      }
      for (unsigned i = 0; i < count; ++i) {
        if (!searched_before) [[unlikely]] ExtendBack(pos, start, std::min(matches[i].length, max_length), matches[i].distance);
        offered_[current_].distances[i] = matches[i].distance;
      }
      offered_[current_].count = count;
      ++pos;
    }
  }

  // A match found at `pos` may also match backwards from there. Where the
  // position before could not find it (it was inside a run and did not
  // search the tree), or the tree lost it (a long match, found late because
  // the positions before it lay in a long list), offer the longer match
  // from each of the positions it reaches back to: the best place to leave
  // a run for it is seldom the run's first byte.
  void ExtendBack(uint32_t pos, uint32_t start, uint32_t length, uint32_t distance) {
    const uint32_t cand = pos - distance;
    const uint32_t limit = std::min({pos - start, cand, kMaxMatch - length});
    if (limit == 0 || data_[pos - 1] != data_[cand - 1]) return;
    const Offered& before = offered_[current_ ^ 1];
    for (unsigned i = 0; i < before.count; ++i)
      if (before.distances[i] == distance) return;
    uint32_t back = 1;
    while (back < limit && data_[pos - 1 - back] == data_[cand - 1 - back]) ++back;
    const uint32_t k = pos - start;
    const uint32_t cost = DistanceCost(distance);
    for (uint32_t b = 1; b <= back; ++b)
      if (nodes_[k - b].cost != kUnreached)
        Relax(k + length, nodes_[k - b].cost + cost + kLengthCost[length + b], length + b, distance);
  }

  void Relax(uint32_t k, uint32_t cost, uint32_t length, uint32_t distance) {
    Node& n = nodes_[k];
    if (cost < n.cost) n = {cost, static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
  }

  void EmitBlock(uint32_t start, uint32_t end, BitWriter& writer) {
    size_t tokens = 0;
    for (uint32_t k = end - start; k > 0; k -= nodes_[k].length) path_[tokens++] = k;
    while (tokens > 0) {
      const uint32_t k = path_[--tokens];
      const Node& n = nodes_[k];
      const uint32_t pos = start + k - n.length;
      if (n.length == 1) {
        const uint8_t byte = data_[pos];
        if (ascii_)
          writer.Put(kAsciiLiteralFields[byte].value, kAsciiLiteralFields[byte].bits);
        else
          writer.Put(static_cast<uint32_t>(byte) << 1, 9);
        continue;
      }
      writer.Put(kLengthFields[n.length].value, kLengthFields[n.length].bits);
      const unsigned low_bits = n.length == kMinMatch ? kShortMatchLowBits : dictionary_bits_;
      const uint32_t d = n.distance - 1u;
      const Code c = kDistanceCodes[d >> low_bits];
      writer.Put(c.wire | (d & ((1u << low_bits) - 1)) << c.bits, c.bits + low_bits);
    }
  }

  const uint8_t* data_;
  uint32_t size_;
  bool ascii_;
  unsigned dictionary_bits_;
  uint32_t window_;
  std::array<uint8_t, 256> literal_cost_{};
  unsigned pair_bits_, triple_bits_, hash_bits_;
  std::vector<Slot> last2_;
  std::vector<Slot> last3_;
  std::vector<uint32_t> roots_;
  uint32_t tree_mask_;
  std::vector<uint32_t> tree_;
  std::vector<Node> nodes_;
  std::vector<uint32_t> path_;
  // The distances offered at this position and at the one before.
  struct Offered {
    std::array<uint32_t, kMaxTreeDepth + 2> distances;
    unsigned count;
  };
  std::array<Offered, 2> offered_{};
  unsigned current_ = 0;
  bool searched_ = false;  // whether the tree was searched at the last position
};

}  // namespace

std::vector<uint8_t> Implode(std::span<const uint8_t> in, LiteralMode mode, unsigned dictionary_size) {
  const unsigned dictionary_bits = DictionaryBits(dictionary_size);
  if (dictionary_bits == 0) throw std::invalid_argument("implode: dictionary size must be 1024, 2048 or 4096");
  if (mode != LiteralMode::Binary && mode != LiteralMode::Ascii)
    throw std::invalid_argument("implode: unknown literal mode");
  if (in.size() >= std::numeric_limits<uint32_t>::max()) throw std::invalid_argument("implode: input too large");

  // Room for an all-literal stream, which the parse never exceeds, plus
  // the four bytes the bit writer stores at a time.
  const size_t literal_bits = mode == LiteralMode::Ascii ? 14 : 9;
  std::vector<uint8_t> out(kHeaderSize + (literal_bits * in.size() + 16 + 7) / 8 + 4);
  out[0] = static_cast<uint8_t>(mode);
  out[1] = static_cast<uint8_t>(dictionary_bits);
  Encoder encoder(in, mode, dictionary_bits);
  const uint8_t* end = encoder.Encode(out.data() + kHeaderSize);
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

}  // namespace dcl

#include "dcl/explode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

namespace dcl {
namespace {

using namespace format;

// Decoding tables, indexed by the next bits of the stream (LSB-first). As
// all three codes are complete, every index finds a symbol.
struct LiteralEntry {
  uint8_t symbol;
  uint8_t bits;  // with the flag bit before the code
};
struct LengthEntry {
  uint16_t base;
  uint16_t extra_mask;  // of the extra bits, which follow at `shift`
  uint8_t shift;        // the flag bit and the code
  uint8_t bits;         // the flag bit, the code and the extra bits
};
struct DistanceEntry {
  uint8_t high;
  uint8_t bits;
};

// A decoding table indexed by the next `Bits` bits of the stream: every
// index whose low bits are a symbol's code holds that symbol's entry.
template <unsigned Bits, typename Codes, typename MakeEntry>
constexpr auto DecodingTable(const Codes& codes, MakeEntry make_entry) {
  std::array<decltype(make_entry(0u)), 1u << Bits> table{};
  for (unsigned s = 0; s < codes.size(); ++s)
    for (unsigned i = codes[s].wire; i < table.size(); i += 1u << codes[s].bits) table[i] = make_entry(s);
  return table;
}

constexpr auto kLiteralTable = DecodingTable<kMaxLiteralCodeBits>(
    kLiteralCodes, [](unsigned s) { return LiteralEntry{static_cast<uint8_t>(s), static_cast<uint8_t>(1 + kLiteralCodes[s].bits)}; });

constexpr auto kLengthTable = DecodingTable<kMaxLengthCodeBits>(kLengthCodes, [](unsigned s) {
  return LengthEntry{kLengthBase[s], static_cast<uint16_t>((1u << kLengthExtraBits[s]) - 1),
                     static_cast<uint8_t>(1 + kLengthCodes[s].bits),
                     static_cast<uint8_t>(1 + kLengthCodes[s].bits + kLengthExtraBits[s])};
});

constexpr auto kDistanceTable = DecodingTable<kMaxDistanceCodeBits>(
    kDistanceCodes, [](unsigned s) { return DistanceEntry{static_cast<uint8_t>(s), kDistanceCodes[s].bits}; });

static_assert([] {
  for (const auto& e : kLiteralTable)
    if (e.bits < 2) return false;
  for (const auto& e : kLengthTable)
    if (e.shift < 2) return false;
  for (const auto& e : kDistanceTable)
    if (e.bits == 0) return false;
  return true;
}());

// A match copy may write up to this many bytes past its end (whole 16-byte
// moves); every output buffer keeps that much room behind a token. The fast
// loop decodes up to three tokens after one check of the room, so the sinks
// keep room for three.
constexpr size_t kCopyOvershoot = 16;
constexpr size_t kTokenRoom = kMaxMatch + kCopyOvershoot;
constexpr size_t kRoom = 3 * kTokenRoom;

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Copies `length` bytes from `distance` back, forward, as if byte by byte:
// a match longer than its distance repeats the last `distance` bytes.
inline void CopyMatch(uint8_t* op, size_t distance, size_t length) {
  const uint8_t* src = op - distance;
  uint8_t* const end = op + length;
  if (distance >= 16) {
    do {
      std::memcpy(op, src, 16);
      op += 16;
      src += 16;
    } while (op < end);
  } else if (distance >= 8) {
    do {
      std::memcpy(op, src, 8);
      op += 8;
      src += 8;
    } while (op < end);
  } else if (distance == 1) {
    std::memset(op, *src, length);
  } else {
    // A short period: lay down 8 bytes one at a time, then move 8 bytes at a
    // time from a whole number of periods back (loaded before stored, so the
    // overlap is harmless).
    for (int k = 0; k < 8; ++k) op[k] = src[k];
    const size_t step = 8 / distance * distance;
    for (uint8_t* p = op + 8; p < end; p += step) {
      uint64_t v;
      std::memcpy(&v, p - step, 8);
      std::memcpy(p, &v, 8);
    }
  }
}

// Input and output are behind two small policy types so that the span
// decoder and the callback decoder share one token loop.
//
// Source: ip/end are the bytes at hand; More() replaces them once they are
// used up and returns 1 (more bytes), 0 (no more input) or -1 (failure).
// Sink: op is the write position, floor the oldest byte a match may reach
// (the first output byte, or the start of the kept window) and limit the
// position from which a token may no longer be written without Room().
struct SpanSource {
  const uint8_t* ip;
  const uint8_t* end;
  int More() { return 0; }
};

struct StreamSource {
  const ReadFn& read;
  uint8_t* buffer;
  const uint8_t* ip = nullptr;
  const uint8_t* end = nullptr;
  int More() {
    const size_t n = read(buffer, kReadRequestSize);
    if (n > kReadRequestSize) return -1;
    ip = buffer;
    end = buffer + n;
    return n > 0 ? 1 : 0;
  }
};

struct VectorSink {
  // `out` is lengthened this much at a time within the capacity reserved
  // for it: its new bytes are zeroed by the vector a little ahead of the
  // decoder, in the cache, instead of a whole guess of the output at once.
  static constexpr size_t kStep = 2048;
  std::vector<uint8_t>& out;
  size_t base;  // where this stream's output starts in `out`
  uint8_t* op = nullptr;
  uint8_t* limit = nullptr;
  const uint8_t* floor = nullptr;

  void Lengthen() {
    const size_t pos = op ? static_cast<size_t>(op - out.data()) : base;
    if (out.capacity() - out.size() < kStep) out.reserve(std::max(out.size() + kStep, out.capacity() * 2));
    out.resize(out.size() + kStep);
    op = out.data() + pos;
    floor = out.data() + base;
    limit = out.data() + out.size() - kRoom;
  }
  bool Room() {
    Lengthen();
    return true;
  }
  bool Finish() { return true; }  // Explode() trims `out` itself
};

// The window keeps the last 4096 bytes written (all any match can reach)
// ahead of the pieces being filled. Each full piece is written at once; the
// window is slid down only when its last piece is full, so the history is
// moved once every kPieces pieces rather than once a piece.
struct WindowSink {
  static constexpr size_t kHistory = kMaxDictionarySize;
  static constexpr size_t kPieces = 6;
  const WriteFn& write;
  uint8_t* window;  // kHistory + kPieces * kWritePieceSize + kRoom bytes
  uint8_t* piece = window + kHistory;  // the piece being filled
  uint8_t* op = piece;
  uint8_t* limit = piece + kWritePieceSize;
  const uint8_t* floor = piece;

  bool Room() {
    if (write(piece, kWritePieceSize) != kWritePieceSize) return false;
    piece += kWritePieceSize;
    if (piece == window + kHistory + kPieces * kWritePieceSize) {
      const size_t keep = static_cast<size_t>(op - window) - kPieces * kWritePieceSize;
      std::memmove(window, window + kPieces * kWritePieceSize, keep);
      op -= kPieces * kWritePieceSize;
      piece = window + kHistory;
      floor = window;
    }
    limit = piece + kWritePieceSize;
    return true;
  }
  bool Finish() {
    const size_t count = static_cast<size_t>(op - piece);
    return count == 0 || write(piece, count) == count;
  }
};

struct WorkArea {
  uint8_t input[kReadRequestSize];
  uint8_t window[WindowSink::kHistory + WindowSink::kPieces * kWritePieceSize + kRoom];
};
static_assert(sizeof(WorkArea) <= kWorkAreaSize);
static_assert(alignof(WorkArea) == 1);

// The token loop. The bit buffer holds `count` bits, of which the top
// `phantom` are zeros standing in for input that does not exist: the buffer
// can then always be filled to a whole token, and a token that used phantom
// bits was cut short by the end of the input.
template <bool kAscii, class Source, class Sink>
ExplodeResult DecodeTokens(Source& in, Sink& out, unsigned dictionary_bits, size_t* unused_bytes) {
  uint64_t bits = 0;
  unsigned count = 0;
  unsigned phantom = 0;
  bool input_ended = false;
  const uint64_t low_mask = (1u << dictionary_bits) - 1;
  // The sink's and the source's pointers in locals: the output bytes stored
  // through op could otherwise alias them, and they would be read again
  // after every byte.
  uint8_t* op = out.op;
  const uint8_t* limit = out.limit;
  const uint8_t* floor = out.floor;
  auto room = [&] {
    out.op = op;
    if (!out.Room()) return false;
    op = out.op;
    limit = out.limit;
    floor = out.floor;
    return true;
  };

  // Everything decoded so far is handed on, unless the output itself failed.
  const uint8_t* ip = in.ip;
  const uint8_t* end = in.end;

  auto stop = [&](ExplodeResult result, bool output_failed = false) {
    out.op = op;
    in.ip = ip;
    *unused_bytes = (count - phantom) / 8;
    if (!output_failed && !out.Finish()) return ExplodeResult::CallbackFailed;
    return result;
  };
  auto cut_short = [&] {
    return stop(count == phantom ? ExplodeResult::InputExhausted : ExplodeResult::IncompleteCode);
  };

  // One token from the bits at hand. With eight input bytes left or more
  // the buffer holds at least 56 real bits, more than any token takes, so
  // the careful form's checks for a token cut short by the end of the input
  // are left out of the fast one. Returns false with `result` set at a stop.
  ExplodeResult result = ExplodeResult::Ok;
  auto token = [&](auto careful) {
    constexpr bool kCareful = decltype(careful)::value;
    if ((bits & 1) == 0) {
      unsigned used;
      uint8_t byte;
      if constexpr (kAscii) {
        const LiteralEntry e = kLiteralTable[(bits >> 1) & ((1u << kMaxLiteralCodeBits) - 1)];
        used = e.bits;
        byte = e.symbol;
      } else {
        used = 9;
        byte = static_cast<uint8_t>(bits >> 1);
      }
      if (kCareful && used + phantom > count) return result = cut_short(), false;
      bits >>= used;
      count -= used;
      *op++ = byte;
      return true;
    }

    const LengthEntry le = kLengthTable[(bits >> 1) & ((1u << kMaxLengthCodeBits) - 1)];
    const unsigned length = le.base + static_cast<unsigned>((bits >> le.shift) & le.extra_mask);
    unsigned used = le.bits;
    if (length == kEndLength) {
      if (kCareful && used + phantom > count) return result = cut_short(), false;
      bits >>= used;
      count -= used;
      return result = stop(ExplodeResult::Ok), false;
    }
    const DistanceEntry de = kDistanceTable[(bits >> used) & ((1u << kMaxDistanceCodeBits) - 1)];
    used += de.bits;
    size_t distance;
    if (length == kMinMatch) {
      distance = (static_cast<size_t>(de.high) << kShortMatchLowBits) + ((bits >> used) & 3) + 1;
      used += kShortMatchLowBits;
    } else {
      distance = (static_cast<size_t>(de.high) << dictionary_bits) + ((bits >> used) & low_mask) + 1;
      used += dictionary_bits;
    }
    if (kCareful && used + phantom > count) return result = cut_short(), false;
    if (distance > static_cast<size_t>(op - floor)) return result = stop(ExplodeResult::DistanceTooFar), false;
    bits >>= used;
    count -= used;
    CopyMatch(op, distance, length);
    op += length;
    return true;
  };

  for (;;) {
    if (end - ip >= 8) {
      bits |= Load64(ip) << count;
      ip += (63 - count) >> 3;
      count |= 56;
      if (op >= limit && !room()) return stop(ExplodeResult::CallbackFailed, true);
      if (!token(std::false_type{})) return result;
      // The refill left at least 56 bits; most tokens take far fewer, and
      // the next one or two then need no refill of their own.
      if (count >= kMaxTokenBits) {
        if (!token(std::false_type{})) return result;
        if (count >= kMaxTokenBits && !token(std::false_type{})) return result;
      }
      continue;
    }
    while (count <= 56) {
      if (ip != end) {
        bits |= static_cast<uint64_t>(*ip++) << count;
        count += 8;
      } else if (input_ended) {
        count += 8;
        phantom += 8;
      } else {
        in.ip = ip;
        const int more = in.More();
        ip = in.ip;
        end = in.end;
        if (more < 0) return stop(ExplodeResult::CallbackFailed);
        input_ended = more == 0;
      }
    }
    if (op >= limit && !room()) return stop(ExplodeResult::CallbackFailed, true);
    if (!token(std::true_type{})) return result;
  }
}

// Reads and checks the two header bytes, then runs the token loop.
template <class Source, class Sink>
ExplodeResult Decode(Source& in, Sink& out, size_t* unused_bytes) {
  *unused_bytes = 0;
  int header[kHeaderSize];
  for (int& byte : header) {
    while (in.ip == in.end) {
      const int more = in.More();
      if (more <= 0) return more < 0 ? ExplodeResult::CallbackFailed : ExplodeResult::InputExhausted;
    }
    byte = *in.ip++;
    if (&byte == &header[0] && byte > 1) return ExplodeResult::BadLiteralMode;
  }
  const unsigned dictionary_bits = static_cast<unsigned>(header[1]);
  if (dictionary_bits < kMinDictionaryBits || dictionary_bits > kMaxDictionaryBits)
    return ExplodeResult::BadDictionarySize;
  return header[0] == static_cast<int>(LiteralMode::Ascii)
             ? DecodeTokens<true>(in, out, dictionary_bits, unused_bytes)
             : DecodeTokens<false>(in, out, dictionary_bits, unused_bytes);
}

}  // namespace

ExplodeResult Explode(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t* consumed) {
  SpanSource source{in.data(), in.data() + in.size()};
  VectorSink sink{out, out.size()};
  // Typical data packs to a third or a quarter; the buffer doubles if not.
  // The first guess is capped so that a large input does not reserve four
  // times its size before anything is known about it.
  out.reserve(out.size() + std::clamp<size_t>(in.size() * 4, 4096, size_t{16} << 20) + kRoom);
  sink.Lengthen();
  size_t unused = 0;
  const ExplodeResult result = Decode(source, sink, &unused);
  out.resize(static_cast<size_t>(sink.op - out.data()));
  if (consumed) *consumed = static_cast<size_t>(source.ip - in.data()) - unused;
  return result;
}

ExplodeResult ExplodeStream(const ReadFn& read, const WriteFn& write, std::span<uint8_t> work_area) {
  if (work_area.size() < kWorkAreaSize) return ExplodeResult::WorkAreaTooSmall;
  WorkArea* work = new (work_area.data()) WorkArea;
  StreamSource source{read, work->input};
  WindowSink sink{write, work->window};
  size_t unused = 0;
  return Decode(source, sink, &unused);
}

const char* Describe(ExplodeResult result) {
  switch (result) {
    case ExplodeResult::Ok: return "ok";
    case ExplodeResult::CallbackFailed: return "the input or output callback failed";
    case ExplodeResult::WorkAreaTooSmall: return "the work area is too small";
    case ExplodeResult::InputExhausted: return "the packed data ended before its end code";
    case ExplodeResult::BadLiteralMode: return "the packed data has an unknown literal mode";
    case ExplodeResult::BadDictionarySize: return "the packed data has an unknown dictionary size";
    case ExplodeResult::DistanceTooFar: return "the packed data refers back before its start";
    case ExplodeResult::IncompleteCode: return "the packed data ends inside a code";
  }
  return "unknown result";
}

}  // namespace dcl

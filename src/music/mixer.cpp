#include "music/mixer.h"

#include <algorithm>
#include <cstring>

#include "hardware/memory.h"
#include "music/sequencer.h"
#include "music/sound.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORNE_MIX_SHUFFLE 1
#endif

namespace music {

std::array<Channel, 4> Channels{};

namespace {

// The block is mixed in a row of its own, a section at a time: the row
// starts as 80h throughout and every sounding channel adds its
// contributions c to it, wrapped to 8 bits, all four in one pass over the
// row per channel and no second pass to sum them. That is exactly what
// channel 0 storing c + 80h and the others adding c make; a muted or ended
// channel adds nothing there (channel 0 then gives 80h). The row is then
// copied to the block, so that nothing past the block's end is ever
// touched.
constexpr uint32_t kSection = 512;
// A run loads and stores whole vectors of up to 32 bytes and may reach
// that far past its end (adding 0 to the bytes it does not own, see
// WideRun); the row has room for them.
constexpr uint32_t kOverhang = 32;

struct Voice {
  Channel* channel;
  const int8_t* sample;
  int factor;
  uint32_t step;
  // Position and fraction side by side, 16.8 bits: adding the 8.8 step is
  // adding its low byte to the fraction and its high byte and the carry to
  // the position. The fraction starts at 0 in every block.
  uint32_t at;
  uint16_t end;
  uint32_t left;  // output bytes until the position reaches the pass's end
  bool sounding;
};

// Makes the voice ready for its next byte: at the end of its pass it goes
// on from the loop's start, the fraction carrying on and how far the
// position ran past the end dropped. Without a loop (or, from a broken
// channel, with one that ends before it starts) it falls silent for the
// rest of the block.
void EnterPass(Voice& v) {
  if ((v.at >> 8) >= v.end) {
    const Channel& ch = *v.channel;
    v.at = uint32_t(ch.LoopStart) << 8 | (v.at & 0xFF);
    v.end = uint16_t(ch.LoopStart + ch.LoopLength);
    if (ch.LoopLength == 0 || ch.LoopStart >= v.end) {
      v.end = 0;
      v.sounding = false;
      return;
    }
  }
  v.left = v.step == 0 ? ~0u : ((uint32_t(v.end) << 8) - v.at + v.step - 1) / v.step;
}

// The contributions of `run` bytes from position `at` on, all of them
// before the pass's end, so every position read lies below it.
void ScalarRun(const int8_t* sample, int factor, uint32_t at, uint32_t step, uint8_t* row, uint32_t run) {
  for (uint32_t k = 0; k < run; ++k) {
    row[k] = uint8_t(row[k] + ((sample[at >> 8] * factor) >> 8));  // floor: arithmetic shift
    at += step;
  }
}

#ifdef VORNE_MIX_SHUFFLE
// The vector runs gather the sample bytes with a byte shuffle: sixteen
// output bytes from positions at + k x step read source bytes at most
// (255 + 15 x step) / 256 after the first one's, which for a step up to
// 100h (one source byte an output byte or fewer) is within 16, so one
// unaligned load of the 16 bytes from the first position and a shuffle
// pick them; for a step up to 200h each half of eight bytes has such a
// load of its own. A load starts at a position of the run, below the
// pass's end and so at most FFFEh: it reads at most 15 bytes past the
// sample's 64 KB, bytes that are only loaded, never used (the sample
// blocks lie in conventional memory, so they are inside the 1 MB).
//
// c = floor(s x f / 256) is the high word of (s x 256) x f: the sample byte
// goes into the high byte of a word and a signed high multiply gives the
// floored quotient, one multiplication an output byte; c lies in
// -127..126, so the packing to bytes keeps it. The contributions are added
// to the row; in a run's last vector the bytes past its end get 0 (a mask),
// so the next run, or the next channel, finds them as they were.
alignas(32) constexpr std::array<uint8_t, 64> kTailMask = [] {
  std::array<uint8_t, 64> m{};
  for (size_t i = 0; i < 32; ++i) m[i] = 0xFF;
  return m;
}();

__attribute__((target("ssse3"))) inline __m128i Scale16(__m128i s, __m128i f) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packs_epi16(_mm_mulhi_epi16(_mm_unpacklo_epi8(zero, s), f),
                         _mm_mulhi_epi16(_mm_unpackhi_epi8(zero, s), f));
}

__attribute__((target("ssse3"))) void ShuffleRun(const int8_t* sample, int factor, uint32_t at, uint32_t step,
                                                   uint8_t* row, uint32_t run) {
  const __m128i f = _mm_set1_epi16(int16_t(factor));
  // Lanes 0..7: k x step for k = 0..7; at most 7 x 200h + 255 after adding
  // the fraction, so the sums stay within 16 bits.
  const __m128i steps = _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(int16_t(step)));
  for (uint32_t k = 0; k < run; k += 16, at += 16 * step) {
    const uint32_t at_high = at + 8 * step;
    const __m128i index = _mm_packus_epi16(
        _mm_srli_epi16(_mm_add_epi16(_mm_set1_epi16(int16_t(at & 0xFF)), steps), 8),
        _mm_srli_epi16(_mm_add_epi16(_mm_set1_epi16(int16_t(at_high & 0xFF)), steps), 8));
    // When the second half lies wholly past the run its bytes are never
    // used, and its positions may be past the pass's end: it then loads
    // the first half's window instead, to keep within the bounds above.
    const uint32_t base_high = k + 8 < run ? at_high >> 8 : at >> 8;
    const __m128i window_low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + (at >> 8)));
    const __m128i window_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + base_high));
    // The low eight bytes from the first window, the high eight from the
    // second.
    const __m128i s = _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(_mm_shuffle_epi8(window_high, index)),
                                                   _mm_castsi128_pd(_mm_shuffle_epi8(window_low, index))));
    __m128i c = Scale16(s, f);
    if (run - k < 16)
      c = _mm_and_si128(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTailMask.data() + 32 - (run - k))));
    __m128i* out = reinterpret_cast<__m128i*>(row + k);
    _mm_storeu_si128(out, _mm_add_epi8(_mm_loadu_si128(out), c));
  }
}

// The AVX2 runs make their shuffle indexes in bytes. Output byte k of a
// window with first position p and fraction r reads the window's byte
// (r + k x step) / 256 = (k x step) / 256 + carry, the carry being 1 where
// the low byte of k x step is above 255 - r, that is where
// min(low byte, ~r) differs from the low byte. So with a = (k x step) / 256
// + 1 and b = the low byte of k x step in bytes, the index is a plus the
// mask of min(b, ~r) == b (-1 where there is no carry). The ~r of a window
// moves on by the low byte of the steps between two vectors, in wrapping
// byte arithmetic.
struct ByteSteps {
  __m256i a, b;
};

// a and b for k = the byte's place in its lane (kind 1) or in its half lane
// (kind 2).
__attribute__((target("avx2"), always_inline)) inline ByteSteps MakeByteSteps(uint32_t step, bool half_lanes) {
  const __m128i s = _mm_set1_epi16(int16_t(step));
  const __m128i low = _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), s);
  const __m128i high = half_lanes ? low : _mm_mullo_epi16(_mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15), s);
  const __m128i byte = _mm_set1_epi16(0xFF);
  const __m128i a = _mm_add_epi8(_mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)), _mm_set1_epi8(1));
  const __m128i b = _mm_packus_epi16(_mm_and_si128(low, byte), _mm_and_si128(high, byte));
  return ByteSteps{_mm256_broadcastsi128_si256(a), _mm256_broadcastsi128_si256(b)};
}

__attribute__((target("avx2"), always_inline)) inline __m256i ByteIndex(const ByteSteps& k, __m256i not_fraction) {
  return _mm256_add_epi8(k.a, _mm256_cmpeq_epi8(_mm256_min_epu8(k.b, not_fraction), k.b));
}

__attribute__((target("avx2"), always_inline)) inline __m256i Scale32(__m256i s, __m256i f) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packs_epi16(_mm256_mulhi_epi16(_mm256_unpacklo_epi8(zero, s), f),
                            _mm256_mulhi_epi16(_mm256_unpackhi_epi8(zero, s), f));
}

__attribute__((target("avx2"), always_inline)) inline __m256i LoadWindows(const int8_t* sample, uint32_t low,
                                                                          uint32_t high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + high)), 1);
}

// Steps up to 100h, 32 output bytes at a time: lane 0 of the vectors holds
// output bytes 0..15 read from the window at the first position, lane 1
// bytes 16..31 from the window at the 17th (a shuffle stays within its
// lane).
__attribute__((target("avx2"))) void WideRun(const int8_t* sample, int factor, uint32_t at, uint32_t step,
                                               uint8_t* row, uint32_t run) {
  const __m256i f = _mm256_set1_epi16(int16_t(factor));
  const ByteSteps k = MakeByteSteps(step, false);
  const __m256i advance = _mm256_set1_epi8(char(32 * step));
  __m256i not_fraction = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi8(char(~at))),
                                                 _mm_set1_epi8(char(~(at + 16 * step))), 1);
  uint32_t i = 0;
  for (; i + 32 <= run; i += 32, at += 32 * step) {
    const __m256i s = _mm256_shuffle_epi8(LoadWindows(sample, at >> 8, (at + 16 * step) >> 8), ByteIndex(k, not_fraction));
    __m256i* out = reinterpret_cast<__m256i*>(row + i);
    _mm256_storeu_si256(out, _mm256_add_epi8(_mm256_loadu_si256(out), Scale32(s, f)));
    not_fraction = _mm256_sub_epi8(not_fraction, advance);
  }
  if (i < run) {
    // A second lane wholly past the run loads the first lane's window, as
    // in ShuffleRun.
    const uint32_t base_high = i + 16 < run ? (at + 16 * step) >> 8 : at >> 8;
    const __m256i s = _mm256_shuffle_epi8(LoadWindows(sample, at >> 8, base_high), ByteIndex(k, not_fraction));
    const __m256i c = _mm256_and_si256(
        Scale32(s, f), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTailMask.data() + 32 - (run - i))));
    __m256i* out = reinterpret_cast<__m256i*>(row + i);
    _mm256_storeu_si256(out, _mm256_add_epi8(_mm256_loadu_si256(out), c));
  }
}

// Steps from 101h up to 200h, 32 output bytes at a time: eight output
// bytes read at most 15 source bytes past the first one's, so each quarter
// of the vector has a window of its own, loaded from its first position.
// Vector A holds the windows of output bytes 0 and 16, one a lane, vector B
// those of bytes 8 and 24; both are shuffled by the same indexes (bytes
// 0..7 of a lane count from A's windows, 8..15 from B's) and the low half
// of each lane taken from A, the high half from B.
__attribute__((target("avx2"))) void WideHalfRun(const int8_t* sample, int factor, uint32_t at, uint32_t step,
                                                   uint8_t* row, uint32_t run) {
  const __m256i f = _mm256_set1_epi16(int16_t(factor));
  const ByteSteps k = MakeByteSteps(step, true);
  const __m256i advance = _mm256_set1_epi8(char(32 * step));
  // The ~fractions of the quarters: bytes 0..7 and 8..15 of lane 0 those of
  // output bytes 0 and 8, of lane 1 those of 16 and 24.
  __m256i not_fraction = _mm256_setr_epi64x(int64_t(0x0101010101010101u * uint8_t(~at)),
                                            int64_t(0x0101010101010101u * uint8_t(~(at + 8 * step))),
                                            int64_t(0x0101010101010101u * uint8_t(~(at + 16 * step))),
                                            int64_t(0x0101010101010101u * uint8_t(~(at + 24 * step))));
  for (uint32_t i = 0; i < run; i += 32, at += 32 * step) {
    // A window whose output bytes lie wholly past the run is never used and
    // may start past the pass's end: it then loads the first window again.
    const uint32_t first = at >> 8;
    const uint32_t base8 = i + 8 < run ? (at + 8 * step) >> 8 : first;
    const uint32_t base16 = i + 16 < run ? (at + 16 * step) >> 8 : first;
    const uint32_t base24 = i + 24 < run ? (at + 24 * step) >> 8 : first;
    const __m256i index = ByteIndex(k, not_fraction);
    const __m256i s = _mm256_blend_epi32(_mm256_shuffle_epi8(LoadWindows(sample, first, base16), index),
                                         _mm256_shuffle_epi8(LoadWindows(sample, base8, base24), index), 0xCC);
    __m256i c = Scale32(s, f);
    if (run - i < 32)
      c = _mm256_and_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTailMask.data() + 32 - (run - i))));
    __m256i* out = reinterpret_cast<__m256i*>(row + i);
    _mm256_storeu_si256(out, _mm256_add_epi8(_mm256_loadu_si256(out), c));
    not_fraction = _mm256_sub_epi8(not_fraction, advance);
  }
}

struct VectorSupport {
  bool ssse3, avx2;
};
const VectorSupport kVectors = [] {
  __builtin_cpu_init();
  return VectorSupport{__builtin_cpu_supports("ssse3") != 0, __builtin_cpu_supports("avx2") != 0};
}();
#endif

// The voice's contributions to the next n bytes of the row, added to it;
// nothing from where it falls silent.
void RenderVoice(Voice& v, uint8_t* row, uint32_t n) {
  uint32_t i = 0;
  while (i < n && v.sounding) {
    if (v.left == 0) {
      EnterPass(v);
      if (!v.sounding) break;
    }
    const uint32_t run = std::min(n - i, v.left);
#ifdef VORNE_MIX_SHUFFLE
    if (kVectors.avx2 && v.step <= 0x100)
      WideRun(v.sample, v.factor, v.at, v.step, row + i, run);
    // The 32-byte form costs more to set up: runs shorter than a vector
    // (the ends of a short loop's passes) keep to 16 bytes.
    else if (kVectors.avx2 && v.step <= 0x200 && run >= 32)
      WideHalfRun(v.sample, v.factor, v.at, v.step, row + i, run);
    else if (kVectors.ssse3 && v.step <= 0x200)
      ShuffleRun(v.sample, v.factor, v.at, v.step, row + i, run);
    else
#endif
      ScalarRun(v.sample, v.factor, v.at, v.step, row + i, run);
    // The position is 16 bits: past FFFFh it wraps (only ever after a
    // run's last byte, as a run ends where a pass does).
    v.at = (v.at + run * v.step) & 0xFFFFFF;
    v.left -= run;
    i += run;
  }
}

// 80h into the row's first n bytes (and into some of the row past them),
// and the n bytes copied to the block, in whole vectors where there are
// some; the library's string moves would do the same a few bytes a step.
#ifdef VORNE_MIX_SHUFFLE
// With AVX2 two 32-byte vectors a step; the copy's last vector ends at the
// block's end, over bytes already copied where n is not a multiple of 32.
__attribute__((target("avx2"))) void WideFillRow(uint8_t* row, uint32_t n) {
  const __m256i silence = _mm256_set1_epi8(char(0x80));
  for (uint32_t k = 0; k < n; k += 64) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(row + k), silence);
    _mm256_store_si256(reinterpret_cast<__m256i*>(row + k + 32), silence);
  }
}

__attribute__((target("avx2"))) void WideCopyRow(uint8_t* out, const uint8_t* row, uint32_t n) {
  if (n < 32) {
    std::memcpy(out, row, n);
    return;
  }
  uint32_t k = 0;
  for (; k + 64 <= n; k += 64) {
    const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(row + k));
    const __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(row + k + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 32), b);
  }
  if (k + 32 <= n) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        _mm256_load_si256(reinterpret_cast<const __m256i*>(row + k)));
    k += 32;
  }
  if (k < n)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n - 32),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + n - 32)));
}
#endif

void FillRow(uint8_t* row, uint32_t n) {
#ifdef VORNE_MIX_SHUFFLE
  if (kVectors.avx2) return WideFillRow(row, n);
  const __m128i silence = _mm_set1_epi8(char(0x80));
  for (uint32_t k = 0; k < n; k += 16) _mm_store_si128(reinterpret_cast<__m128i*>(row + k), silence);
#else
  std::memset(row, 0x80, n);
#endif
}

void CopyRow(uint8_t* out, const uint8_t* row, uint32_t n) {
#ifdef VORNE_MIX_SHUFFLE
  if (kVectors.avx2) return WideCopyRow(out, row, n);
  uint32_t k = 0;
  for (; k + 16 <= n; k += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_load_si128(reinterpret_cast<const __m128i*>(row + k)));
  if (k < n) std::memcpy(out + k, row + k, n - k);
#else
  std::memcpy(out, row, n);
#endif
}

}  // namespace

void MixChannels(uint8_t* out, uint16_t length) {
  Voice voices[4];
  // The samples' blocks by their segments from the start of the 1 MB, which
  // is what RealPointer(segment, 0) gives, looked up once.
  const int8_t* const memory = reinterpret_cast<const int8_t*>(hw::Physical(0));
  for (size_t c = 0; c < 4; ++c) {
    Channel& ch = Channels[c];
    Voice& v = voices[c];
    if (ch.Muted) {
      ch.Position = 0;
      ch.PassEnd = 0;
      v = Voice{&ch, nullptr, 0, 0, 0, 0, 0, false};
      continue;
    }
    // The volume factor once per channel and block.
    v = Voice{&ch, memory + (uint32_t(ch.Sample) << 4), (ch.Volume * MasterVolume) >> 8,
              ch.Step, uint32_t(ch.Position) << 8, ch.PassEnd, 0, true};
    EnterPass(v);
  }
  alignas(32) uint8_t row[kSection + kOverhang];
  for (uint32_t done = 0; done < length; done += kSection) {
    const uint32_t n = std::min<uint32_t>(length - done, kSection);
    FillRow(row, n);
    for (size_t c = 0; c < 4; ++c) RenderVoice(voices[c], row, n);
    CopyRow(out + done, row, n);
  }
  for (size_t c = 0; c < 4; ++c) {
    if (Channels[c].Muted) continue;
    Channels[c].Position = uint16_t(voices[c].at >> 8);
    Channels[c].PassEnd = voices[c].end;
  }
}

void MixBlock() {
  if (!SequencerPaused) SequencerTick();
  MixChannels(hw::Physical(DmaBufferAddress + WritePosition), BlockLength);
  WritePosition = uint16_t(WritePosition + BlockLength);
  if (WritePosition >= 3 * BlockLength) WritePosition = 0;
}

void MuteChannel(int channel) { Channels[size_t(channel)].Muted = true; }
void UnmuteChannel(int channel) { Channels[size_t(channel)].Muted = false; }
void MuteAll() {
  for (auto& ch : Channels) ch.Muted = true;
}
void UnmuteAll() {
  for (auto& ch : Channels) ch.Muted = false;
}

void ResetChannels() {
  for (auto& ch : Channels) {
    ch.Step = 0x2000;
    ch.PassEnd = 0;
    ch.LoopStart = 0;
    ch.LoopLength = 0;
  }
  ClearSlides();
}

void ResetMixerState() {
  Channels = {};
  MasterVolume = 0;
}

}  // namespace music

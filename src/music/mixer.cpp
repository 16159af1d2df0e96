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

// Each channel writes its contributions c into a row of its own, and the
// block is 80h plus the sum of the four rows, wrapped to 8 bits: exactly
// what channel 0 storing c + 80h and the others adding c make, one pass per
// channel. A muted or ended channel's row is 0 there (channel 0 then gives
// 80h). Longer blocks are mixed a section at a time.
constexpr uint32_t kSection = 512;
// A run may write up to 15 bytes past its end (see ShuffleRun); the
// channel's next run writes over them, and the rows have room for them.
constexpr uint32_t kOverhang = 16;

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
void ScalarRun(const int8_t* sample, int factor, uint32_t at, uint32_t step, int8_t* row, uint32_t run) {
  for (uint32_t k = 0; k < run; ++k) {
    row[k] = int8_t((sample[at >> 8] * factor) >> 8);  // floor: arithmetic shift
    at += step;
  }
}

#ifdef VORNE_MIX_SHUFFLE
// Eight output bytes read source bytes at most (255 + 7 x step) / 256
// after the first one's, which for a step up to 200h (two source bytes an
// output byte) is within 16: one unaligned load of the 16 bytes from the
// first position and a byte shuffle pick the eight. Sixteen output bytes
// are two such halves (or, for a step up to 100h, one). A load starts at
// a position of the run, below the pass's end and so at most FFFEh: it
// reads at most 14 bytes past the sample's 64 KB, bytes that are only
// loaded, never used (the sample blocks lie in conventional memory, so
// they are inside the 1 MB). The bytes past the run's end, up to 15, go
// into the row's room for them.
//
// c = floor(s x f / 256) is the high word of (s x 256) x f: the sample byte
// goes into the high byte of a word and a signed high multiply gives the
// floored quotient; c lies in -127..126, so the packing to bytes keeps it.
__attribute__((target("ssse3"))) void ShuffleRun(const int8_t* sample, int factor, uint32_t at, uint32_t step,
                                                   int8_t* row, uint32_t run) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = _mm_set1_epi16(int16_t(factor));
  // Lanes 0..7: k x step for k = 0..7; at most 7 x 200h + 255 after adding
  // the fraction, so the sums stay within 16 bits.
  const __m128i steps = _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(int16_t(step)));
  __m128i* out = reinterpret_cast<__m128i*>(row);
  if (step <= 0x100) {
    const __m128i steps_high = _mm_add_epi16(steps, _mm_set1_epi16(int16_t(8 * step)));
    for (uint32_t k = 0; k < run; k += 16, at += 16 * step) {
      const __m128i fraction = _mm_set1_epi16(int16_t(at & 0xFF));
      const __m128i index = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(fraction, steps), 8),
                                             _mm_srli_epi16(_mm_add_epi16(fraction, steps_high), 8));
      const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + (at >> 8)));
      const __m128i s = _mm_shuffle_epi8(window, index);
      const __m128i low = _mm_mulhi_epi16(_mm_unpacklo_epi8(zero, s), f);
      const __m128i high = _mm_mulhi_epi16(_mm_unpackhi_epi8(zero, s), f);
      _mm_storeu_si128(out++, _mm_packs_epi16(low, high));
    }
    return;
  }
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
    const __m128i low = _mm_mulhi_epi16(_mm_unpacklo_epi8(zero, s), f);
    const __m128i high = _mm_mulhi_epi16(_mm_unpackhi_epi8(zero, s), f);
    _mm_storeu_si128(out++, _mm_packs_epi16(low, high));
  }
}

const bool kHaveShuffle = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

// The voice's contributions to the next n bytes of its row; 0 from where it
// falls silent.
void RenderVoice(Voice& v, int8_t* row, uint32_t n) {
  uint32_t i = 0;
  while (i < n && v.sounding) {
    if (v.left == 0) {
      EnterPass(v);
      if (!v.sounding) break;
    }
    const uint32_t run = std::min(n - i, v.left);
#ifdef VORNE_MIX_SHUFFLE
    if (kHaveShuffle && v.step <= 0x200)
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
  if (i < n) std::memset(row + i, 0, n - i);
}

}  // namespace

void MixChannels(uint8_t* out, uint16_t length) {
  Voice voices[4];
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
    v = Voice{&ch, reinterpret_cast<const int8_t*>(hw::RealPointer(ch.Sample, 0)), (ch.Volume * MasterVolume) >> 8,
              ch.Step, uint32_t(ch.Position) << 8, ch.PassEnd, 0, true};
    EnterPass(v);
  }
  alignas(16) int8_t rows[4][kSection + kOverhang];
  for (uint32_t done = 0; done < length; done += kSection) {
    const uint32_t n = std::min<uint32_t>(length - done, kSection);
    for (size_t c = 0; c < 4; ++c) RenderVoice(voices[c], rows[c], n);
    uint8_t* o = out + done;
    for (uint32_t i = 0; i < n; ++i) o[i] = uint8_t(0x80 + rows[0][i] + rows[1][i] + rows[2][i] + rows[3][i]);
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

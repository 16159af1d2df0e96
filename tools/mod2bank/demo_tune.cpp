#include "demo_tune.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "formats/module.h"

namespace mod2bank {

namespace {

// The period of notes -12..23 (note 0 is 428); a note number is a semitone.
uint16_t Period(int note) { return formats::NotePeriod(note); }

constexpr double kPi = 3.14159265358979323846;

struct Instrument {
  const char* name;
  std::vector<int8_t> data;
  uint8_t volume;
  uint32_t loop_start, loop_length;  // bytes; length 0: one-shot
};

// Samples are stored at four bits: each value is a multiple of 16, so the
// conversion keeps them exactly.
int8_t Clip(double v) { return int8_t(std::clamp(std::lround(v / 16) * 16, -128l, 112l)); }

// A cycle of `length` samples, looping whole.
Instrument Wave(const char* name, int length, uint8_t volume, double (*shape)(double)) {
  Instrument in{name, {}, volume, 0, uint32_t(length)};
  for (int i = 0; i < length; ++i) in.data.push_back(Clip(120 * shape(double(i) / length)));
  return in;
}

Instrument Kick() {
  Instrument in{"kick", {}, 64, 0, 0};
  double phase = 0;
  for (int i = 0; i < 2400; ++i) {
    double t = i / 8192.0;
    phase += 2 * kPi * (40 + 110 * std::exp(-t * 30)) / 8192.0;
    in.data.push_back(Clip(127 * std::sin(phase) * std::exp(-t * 9)));
  }
  return in;
}

Instrument Noise(const char* name, int length, double decay, uint8_t volume) {
  Instrument in{name, {}, volume, 0, 0};
  uint32_t seed = 0x2545F491;
  for (int i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    double v = int((seed >> 16) & 0xFF) - 128;
    in.data.push_back(Clip(v * std::exp(-i / 8192.0 * decay)));
  }
  return in;
}

struct Cell {
  uint16_t period = 0;
  uint8_t instrument = 0, effect = 0, parameter = 0;
};
using Pattern = std::array<Cell, 256>;

enum : uint8_t { kLead = 1, kBass = 2, kPad = 3, kKick = 4, kSnare = 5, kHat = 6 };

Cell Note(int note, uint8_t instrument, uint8_t effect = 0, uint8_t parameter = 0) {
  return Cell{Period(note), instrument, effect, parameter};
}

// Four bars of 16 rows over the chords A minor, F, C, G (roots -3, -7, 0, -5).
constexpr int kRoots[4] = {-3, -7, 0, -5};
constexpr int kChords[4][3] = {{9, 12, 16}, {5, 9, 12}, {7, 12, 16}, {7, 11, 14}};

void Drums(Pattern& p, bool fill) {
  for (int row = 0; row < 64; ++row) {
    Cell& c = p[size_t(row * 4 + 3)];
    int beat = row % 16;
    if (beat == 0 || beat == 8 || (beat == 10 && row >= 32)) c = Note(0, kKick);
    else if (beat == 4 || beat == 12) c = Note(0, kSnare);
    else if (row % 2 == 0) c = Note(12, kHat, 0xC, row % 4 == 2 ? 40 : 24);
    if (fill && row >= 56) c = Note(row % 2 ? 5 : 0, kSnare, 0xC, uint8_t(24 + (row - 56) * 5));
  }
}

void Bass(Pattern& p, bool busy) {
  for (int bar = 0; bar < 4; ++bar)
    for (int step = 0; step < 16; step += busy ? 2 : 4) {
      int note = kRoots[bar] + ((step / 2) % 4 == 3 ? 12 : 0);
      p[size_t((bar * 16 + step) * 4 + 1)] = Note(std::max(-12, note), kBass, 0xC, step == 0 ? 56 : 44);
    }
}

void Arpeggio(Pattern& p) {
  for (int bar = 0; bar < 4; ++bar)
    for (int step = 0; step < 16; ++step)
      if (step % 2 == 0)
        p[size_t((bar * 16 + step) * 4 + 2)] = Note(kChords[bar][(step / 2) % 3], kPad, 0xC, step % 4 ? 22 : 32);
}

// A tune line: (row, note) pairs on channel 0; note 99 slides to the next
// note by portamento, 98 fades the held note out.
void Melody(Pattern& p, std::initializer_list<std::pair<int, int>> line) {
  for (auto [row, note] : line) {
    Cell& c = p[size_t(row * 4)];
    if (note == 98) c = Cell{0, 0, 0xA, 0x03};
    else c = Note(note, kLead);
  }
}

void Glide(Pattern& p, int row, int target_note, uint8_t amount) {
  p[size_t(row * 4)] = Cell{Period(target_note), 0, 0x3, amount};
}

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

}  // namespace

std::vector<uint8_t> DemoTune() {
  std::vector<Instrument> instruments = {
      Wave("lead", 32, 50, [](double x) { return x < 0.5 ? 0.8 : -0.8 + 0.2 * std::sin(2 * kPi * x * 3); }),
      Wave("bass", 64, 64, [](double x) { return 1.0 - 2.0 * x; }),
      Wave("pad", 32, 40, [](double x) { return x < 0.5 ? 4 * x - 1 : 3 - 4 * x; }),
      Kick(),
      Noise("snare", 1600, 14, 48),
      Noise("hat", 400, 60, 32),
  };

  std::vector<Pattern> patterns(6);
  // 0: the intro, drums and bass only, the speed set once.
  Drums(patterns[0], false);
  Bass(patterns[0], false);
  patterns[0][2] = Cell{0, 0, 0xF, 6};
  // 1: the chords join.
  Drums(patterns[1], true);
  Bass(patterns[1], false);
  Arpeggio(patterns[1]);
  // 2 and 3: the tune, with glides and fades.
  for (int k : {2, 3}) {
    Drums(patterns[size_t(k)], k == 3);
    Bass(patterns[size_t(k)], true);
    Arpeggio(patterns[size_t(k)]);
  }
  Melody(patterns[2], {{0, 21}, {6, 19}, {8, 16}, {12, 98}, {16, 17}, {22, 16}, {24, 12}, {28, 98},
                       {32, 12}, {36, 14}, {40, 16}, {44, 19}, {48, 19}, {54, 17}, {56, 14}, {60, 98}});
  Glide(patterns[2], 50, 21, 6);
  Melody(patterns[3], {{0, 21}, {4, 23}, {8, 21}, {12, 19}, {16, 17}, {24, 16}, {28, 98},
                       {32, 16}, {36, 19}, {40, 12}, {48, 14}, {52, 98}});
  Glide(patterns[3], 42, 16, 4);
  Glide(patterns[3], 56, 9, 2);
  // 4: a break of half a pattern back to the chords.
  Drums(patterns[4], false);
  Arpeggio(patterns[4]);
  Melody(patterns[4], {{0, 9}, {8, 12}, {16, 98}});
  patterns[4][31 * 4 + 1] = Cell{0, 0, 0xD, 0};

  // 5: the tune's answer, higher, over the busy bass.
  Drums(patterns[5], true);
  Bass(patterns[5], true);
  Arpeggio(patterns[5]);
  Melody(patterns[5], {{0, 16}, {4, 17}, {8, 19}, {12, 21}, {16, 21}, {20, 19}, {24, 17}, {28, 98},
                       {32, 19}, {36, 16}, {40, 12}, {44, 14}, {48, 16}, {56, 12}, {60, 98}});
  Glide(patterns[5], 52, 19, 5);

  // About 73 seconds before the song starts over (608 rows of 6 ticks at
  // 50 ticks a second).
  const std::vector<uint8_t> orders = {0, 1, 2, 3, 1, 5, 2, 3, 5, 4};

  std::vector<uint8_t> out;
  std::string title = "vorne menu";
  title.resize(20, '\0');
  out.insert(out.end(), title.begin(), title.end());
  for (size_t i = 0; i < 31; ++i) {
    std::string name = i < instruments.size() ? instruments[i].name : "";
    name.resize(22, '\0');
    out.insert(out.end(), name.begin(), name.end());
    if (i < instruments.size()) {
      const Instrument& in = instruments[i];
      PutWord(out, uint32_t(in.data.size() / 2));
      out.push_back(0);
      out.push_back(in.volume);
      PutWord(out, in.loop_start / 2);
      PutWord(out, in.loop_length ? in.loop_length / 2 : 1);
    } else {
      out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    }
  }
  out.push_back(uint8_t(orders.size()));
  out.push_back(0);
  for (size_t i = 0; i < 128; ++i) out.push_back(i < orders.size() ? orders[i] : 0);
  out.insert(out.end(), {'M', '.', 'K', '.'});
  for (const Pattern& p : patterns)
    for (const Cell& c : p) {
      out.push_back(uint8_t((c.instrument & 0xF0) | c.period >> 8));
      out.push_back(uint8_t(c.period));
      out.push_back(uint8_t((c.instrument & 0x0F) << 4 | c.effect));
      out.push_back(c.parameter);
    }
  for (const Instrument& in : instruments)
    for (int8_t s : in.data) out.push_back(uint8_t(s));
  return out;
}

}  // namespace mod2bank

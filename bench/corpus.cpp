/*
 * Generates the benchmark samples in memory: each generator draws from its own Rng, whose seed
 * Corpus() fixes, and fills a byte vector. As no generator state is shared, changing the draws of
 * one sample leaves the others alone, except that the first picture also feeds the first PCX
 * sample. Within a generator the order of draws matters: one more or one fewer shifts what is
 * drawn after it and so changes the data being measured. Corpus() builds the samples on its first
 * call and hands out the same vector from then on.
 */
#include "corpus.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bench {
namespace {

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must not be 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // Skewed towards small values, roughly Zipf-like.
  uint32_t Skewed(uint32_t n) {
    // The top 53 bits over 2^53 give u in [0, 1), and n^(u*u) then lies between 1 and n, so for n
    // of 2 or more the result runs from 1 to n - 1. With n = 600 and u = 0.5 it is 600^0.25 = 4.9,
    // cut to 4. The min catches a power that rounds up to n.
    const double u = static_cast<double>(Next() >> 11) / 9007199254740992.0;
    return std::min(n - 1, static_cast<uint32_t>(std::pow(static_cast<double>(n), u * u)));
  }

 private:
  uint64_t state_;
};

// Prose: words built from syllables, drawn with a skewed frequency, in
// sentences and paragraphs wrapped at 72 columns, CR LF line ends.
std::vector<uint8_t> Text(size_t size, uint64_t seed) {
  Rng rng(seed);
  static constexpr std::array<const char*, 24> kSyllables = {
      "the", "an", "or", "en", "ing", "ter", "al", "ro", "mi", "ka", "ve", "st",
      "de", "la", "co", "ne", "pri", "sh", "ou", "ar", "ti", "lo", "be", "ma"};
  std::vector<std::string> words;
  for (int i = 0; i < 600; ++i) {
    std::string w;
    // Skewed(4) gives 1 to 3, so a word has two to four syllables.
    const uint32_t parts = 1 + rng.Skewed(4);
    for (uint32_t p = 0; p < parts; ++p) w += kSyllables[rng.Below(kSyllables.size())];
    words.push_back(w);
  }
  std::string out;
  size_t column = 0;
  bool capital = true;
  while (out.size() < size) {
    std::string w = words[rng.Skewed(static_cast<uint32_t>(words.size()))];
    if (capital) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    capital = false;
    const uint32_t r = rng.Below(100);
    // Of 100 words about 8 end a sentence, 6 (r = 8 to 13) take a comma and 1 (r = 14) gets a
    // number in front.
    if (r < 8) {
      w += '.';
      capital = true;
    } else if (r < 14) {
      w += ',';
    } else if (r < 15) {
      w = std::to_string(rng.Below(2000)) + w;
    }
    // The 1 is the space before the word, counted at the start of a line too: at column 60 a word
    // of 11 still fits (72), one of 12 starts a new line.
    if (column + w.size() + 1 > 72) {
      out += "\r\n";
      column = 0;
      if (capital && rng.Below(5) == 0) out += "\r\n";
    } else if (column > 0) {
      out += ' ';
      ++column;
    }
    out += w;
    column += w.size();
  }
  // The loop ends only once the size is reached or passed, so the surplus is cut off, even within
  // a word.
  out.resize(size);
  return {out.begin(), out.end()};
}

// Something like a real-mode executable: code made of a few hundred
// instruction patterns with varying immediates and offsets, data tables of
// slowly changing words, zero-filled records and a string table.
std::vector<uint8_t> Executable(size_t size, uint64_t seed) {
  Rng rng(seed);
  std::vector<std::vector<uint8_t>> patterns;
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> p(1 + rng.Skewed(6));
    for (auto& b : p) b = static_cast<uint8_t>(rng.Skewed(256) ^ 0x80);
    patterns.push_back(p);
  }
  std::vector<uint8_t> out;
  while (out.size() < size) {
    switch (rng.Below(10)) {
      case 0: {  // a table of increasing 16-bit values
        uint16_t v = static_cast<uint16_t>(rng.Next());
        for (uint32_t n = 8 + rng.Below(64); n > 0; --n) {
          // Steps of 1 to 39 leave the high byte unchanged over several entries; the sum wraps
          // past 65535.
          v = static_cast<uint16_t>(v + rng.Skewed(40));
          out.push_back(static_cast<uint8_t>(v));
          out.push_back(static_cast<uint8_t>(v >> 8));
        }
        break;
      }
      case 1: {  // a record of mostly zeros
        for (uint32_t n = 16 + rng.Below(48); n > 0; --n)
          out.push_back(rng.Below(6) == 0 ? static_cast<uint8_t>(rng.Next()) : 0);
        break;
      }
      case 2: {  // strings
        static constexpr const char* kStrings[] = {"Not enough memory\0", "File not found: \0", "Press any key\0",
                                                   "Sound Blaster\0", "Error reading \0", "VGA required\0"};
        const char* s = kStrings[rng.Below(6)];
        // The do-while copies the terminating zero as well and stops there.
        do out.push_back(static_cast<uint8_t>(*s)); while (*s++);
        break;
      }
      default: {  // code
        for (uint32_t n = 4 + rng.Below(40); n > 0; --n) {
          // Low pattern numbers come up far more often, which gives a packer repeats to find. The
          // random bytes put in after about one pattern in three break those repeats up.
          const auto& p = patterns[rng.Skewed(static_cast<uint32_t>(patterns.size()))];
          out.insert(out.end(), p.begin(), p.end());
          if (rng.Below(3) == 0) {
            out.push_back(static_cast<uint8_t>(rng.Next()));
            if (rng.Below(2) == 0) out.push_back(static_cast<uint8_t>(rng.Skewed(16)));
          }
        }
      }
    }
  }
  out.resize(size);
  return out;
}

// A 320x200 256-colour screen: a banded sky, hills, filled boxes and
// circles, a dithered patch and some noise.
std::vector<uint8_t> Picture(uint64_t seed) {
  Rng rng(seed);
  constexpr int kWidth = 320, kHeight = 200;
  std::vector<uint8_t> px(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) px[y * kWidth + x] = static_cast<uint8_t>(16 + y / 7);
  for (int x = 0, h = 140; x < kWidth; ++x) {
    // The skyline moves by at most 2 rows per column and stays within 110 to 170, so the ground
    // colours run from 64 to 78 at most.
    h = std::clamp(h + static_cast<int>(rng.Below(5)) - 2, 110, 170);
    for (int y = h; y < kHeight; ++y) px[y * kWidth + x] = static_cast<uint8_t>(64 + (y - h) / 6);
  }
  for (int i = 0; i < 25; ++i) {
    const int x0 = static_cast<int>(rng.Below(300)), y0 = static_cast<int>(rng.Below(180));
    const int w = 5 + static_cast<int>(rng.Below(60)), h = 5 + static_cast<int>(rng.Below(40));
    const auto c = static_cast<uint8_t>(rng.Below(256));
    const bool round = rng.Below(2) == 0;
    for (int y = y0; y < std::min(kHeight, y0 + h); ++y)
      for (int x = x0; x < std::min(kWidth, x0 + w); ++x) {
        // Offsets from the centre are doubled to avoid halves. The test below is dx^2/w^2 +
        // dy^2/h^2 <= 1 multiplied by w^2*h^2, an ellipse that fills the box; with w up to 64 and
        // h up to 44 the products fit an int.
        const int dx = 2 * (x - x0) - w, dy = 2 * (y - y0) - h;
        if (!round || dx * dx * h * h + dy * dy * w * w <= w * w * h * h) px[y * kWidth + x] = c;
      }
  }
  for (int y = 20; y < 80; ++y)
    for (int x = 200; x < 300; ++x) px[y * kWidth + x] = static_cast<uint8_t>(((x ^ y) & 1) ? 40 : 41);
  for (int i = 0; i < 1500; ++i) px[rng.Below(kWidth * kHeight)] = static_cast<uint8_t>(rng.Below(256));
  return px;
}

// The picture as a PCX file would hold it: 128-byte header, run-length
// coded rows (count bytes C0h + n), and the 769-byte palette tail.
std::vector<uint8_t> PcxPicture(const std::vector<uint8_t>& px, uint64_t seed) {
  Rng rng(seed);
  std::vector<uint8_t> out(128, 0);
  out[0] = 0x0A;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  // px must hold whole rows of 320. Runs end with their row, so each row can be unpacked alone.
  for (size_t row = 0; row < px.size(); row += 320) {
    for (size_t x = 0; x < 320;) {
      const uint8_t v = px[row + x];
      size_t n = 1;
      while (x + n < 320 && n < 63 && px[row + x + n] == v) ++n;
      // A lone byte of C0h or more needs a count as well, or it would be read as one: C5h becomes
      // C1 C5, while a lone 20h stays 20. A run of 100 is split into 63 (FF v) and 37 (E5 v), as
      // the count has six bits.
      if (n > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
      out.push_back(v);
      x += n;
    }
  }
  out.push_back(0x0C);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) out.push_back(static_cast<uint8_t>((i * (c + 1) + rng.Below(4)) & 0xFF));
  return out;
}

// A tracker module: a header, pattern data of 4-byte notes (many empty)
// and 8-bit samples of decaying waveforms.
std::vector<uint8_t> Module(uint64_t seed) {
  Rng rng(seed);
  std::vector<uint8_t> out(1084, 0);
  for (int i = 0; i < 20; ++i) out[i] = static_cast<uint8_t>("vorne menu theme"[i % 16]);
  for (int pattern = 0; pattern < 24; ++pattern)
    for (int row = 0; row < 64; ++row)
      for (int channel = 0; channel < 4; ++channel) {
        if (rng.Below(3) != 0) {
          out.insert(out.end(), {0, 0, 0, 0});
          continue;
        }
        const uint32_t period = 113 + rng.Skewed(700);
        // The period, 114 to 812, is split over two bytes, high bits first; odd channels also set
        // bit 4. Period 428 (1ACh) gives 01 AC on channel 0 and 11 AC on channel 1.
        out.push_back(static_cast<uint8_t>(period >> 8 | (channel & 1) << 4));
        out.push_back(static_cast<uint8_t>(period));
        out.push_back(static_cast<uint8_t>(rng.Below(8) << 4 | rng.Below(3) * 0xC));
        out.push_back(static_cast<uint8_t>(rng.Below(4) ? 0 : rng.Below(64)));
      }
  for (int sample = 0; sample < 8; ++sample) {
    const double step = 0.02 + 0.05 * sample;
    double amplitude = 100.0;
    for (int i = 0; i < 8000; ++i) {
      // The amplitude falls from 100 to about 9 over the 8000 steps. With noise of -4 to 4 the
      // value stays within a signed byte, stored as two's complement.
      const double v = amplitude * std::sin(i * step) + (static_cast<double>(rng.Below(9)) - 4.0);
      out.push_back(static_cast<uint8_t>(static_cast<int>(std::lround(v)) & 0xFF));
      amplitude *= 0.9997;
    }
  }
  return out;
}

std::vector<uint8_t> Random(size_t size, uint64_t seed) {
  Rng rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng.Next() >> 56);
  return out;
}

}  // namespace

const std::vector<Sample>& Corpus() {
  // Built once and never changed, so pointers to the samples stay valid while the benchmarks run.
  static const std::vector<Sample> corpus = [] {
    std::vector<Sample> c;
    c.push_back({"text", Text(256 * 1024, 1)});
    c.push_back({"help-page", Text(6000, 2)});
    c.push_back({"executable", Executable(256 * 1024, 3)});
    const auto screen = Picture(4);
    c.push_back({"picture", screen});
    c.push_back({"pcx", PcxPicture(screen, 5)});
    c.push_back({"pcx-2", PcxPicture(Picture(6), 7)});
    c.push_back({"module", Module(8)});
    c.push_back({"random", Random(64 * 1024, 9)});
    return c;
  }();
  return corpus;
}

}  // namespace bench

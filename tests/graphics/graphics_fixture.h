// A fresh machine with the graphics module started, a bank to read pictures,
// fonts and frames from, and the trace of what the program did.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "support/bank_bytes.h"
#include "dcl/implode.h"
#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/memory.h"
#include "hardware/ports.h"
#include "hardware/video_bios.h"
#include "machine/vga.h"
#include "music/music_volume.h"
#include "settings/settings.h"
#include "support/support.h"

namespace gfx_test {

struct Entry {
  std::string name;
  std::vector<uint8_t> data;
};

inline std::vector<uint8_t> PackBank(const std::vector<Entry>& entries) {
  std::vector<uint8_t> bank;
  for (const auto& e : entries) {
    auto packed = dcl::Implode(e.data, dcl::LiteralMode::Binary, 4096);
    auto whole = test::WriteEntry(e.name, packed, int64_t(e.data.size()));
    bank.insert(bank.end(), whole.begin(), whole.end());
  }
  return bank;
}

// A picture entry: a 128-byte header with the four words the program reads
// (Xmax, Ymax at 8/10, width, height at 12/14), the coded pixel data as
// given, then the 768-byte palette.
inline std::vector<uint8_t> PictureEntry(uint16_t width, uint16_t height, const std::vector<uint8_t>& codes,
                                         const std::vector<uint8_t>& palette8 = std::vector<uint8_t>(768, 0)) {
  std::vector<uint8_t> e(128, 0);
  e[0] = 0x0A;
  e[1] = 5;
  e[2] = 1;
  e[3] = 8;
  auto word = [&](size_t at, uint16_t v) {
    e[at] = uint8_t(v);
    e[at + 1] = uint8_t(v >> 8);
  };
  word(8, uint16_t(width - 1));
  word(10, uint16_t(height - 1));
  word(12, width);
  word(14, height);
  e[65] = 1;
  e.insert(e.end(), codes.begin(), codes.end());
  e.push_back(0x0C);
  e.insert(e.end(), palette8.begin(), palette8.end());
  return e;
}

// n pixels of `colour` as runs of at most 63.
inline std::vector<uint8_t> Runs(uint32_t n, uint8_t colour) {
  std::vector<uint8_t> out;
  for (; n > 0; n -= std::min<uint32_t>(n, 63)) {
    out.push_back(uint8_t(0xC0 | std::min<uint32_t>(n, 63)));
    out.push_back(colour);
  }
  return out;
}

// A picture of `height` rows of `width` pixels of `colour`, no run crossing
// a row end.
inline std::vector<uint8_t> RowRuns(uint32_t width, uint32_t height, uint8_t colour) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < height; ++y) {
    auto row = Runs(width, colour);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// 256 glyphs; glyph g has colour 0 on its diagonal and colour g elsewhere
// (glyph 0 uses colour 0xF0 instead, to stand out from the background).
inline std::vector<uint8_t> DiagonalFont(size_t glyphs = 256) {
  std::vector<uint8_t> font(glyphs * 64);
  for (size_t g = 0; g < glyphs; ++g)
    for (int r = 0; r < 8; ++r)
      for (int j = 0; j < 8; ++j) font[g * 64 + r * 8 + j] = r == j ? 0 : (g ? uint8_t(g) : 0xF0);
  return font;
}

class GraphicsTest : public ::testing::Test {
 protected:
  // A machine with -RUN, the settings given, the graphics started.
  void Start(uint8_t video_card, bool trace = false) {
    machine::Options options;
    if (trace) options.trace_path = (dir / "run.trace").string();
    m = test::FreshMachine(dir.path(), {"-RUN"}, options);
    frame::ResetState();
    settings::ResetState();
    bank::ResetState();
    graphics::ResetState();
    settings::ConfigRecord.VideoCard = video_card;
    settings::ConfigRecord.GreyScale = grey_scale;
    settings::ConfigRecord.SlowPalette = slow_palette;
    bank::CurrentBank = "VORNE.-0";
    graphics::InitGraphics();
  }
  void StartInMode13(uint8_t video_card, bool trace = false) {
    Start(video_card, trace);
    graphics::InitScreen();
  }
  void WriteBank(const std::vector<Entry>& entries) { dir.Write("VORNE.-0", PackBank(entries)); }

  // Byte `i` of video memory (page p is 64 KB at p x 65536).
  uint8_t Video(uint32_t i) const { return m->vga->VideoByte(i); }
  uint8_t Page(int page, int x, int y) const { return Video(uint32_t(page) * 65536 + uint32_t(y) * 320 + x); }
  // The draw page through the A000h window.
  uint8_t* Window() const { return hw::RealPointer(hw::kGraphicsSegment, 0); }

  // Ends the machine and returns its trace, line by line.
  std::vector<std::string> FinishTrace() {
    m.reset();
    std::vector<std::string> lines;
    std::ifstream in(dir / "run.trace");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Runs `body`; the exit code it ended the program with, or -1.
  template <typename F>
  static int Ends(F body) {
    try {
      body();
    } catch (const frame::ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }

  uint8_t grey_scale = 0;
  uint8_t slow_palette = 0;
  test::ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
};

// "1850.001 out 3c8 00" -> time in ns, kind, fields.
struct TraceLine {
  uint64_t ns;
  std::string kind;
  std::string fields;
};
inline TraceLine ParseTrace(const std::string& line) {
  TraceLine t;
  size_t dot = line.find('.');
  size_t space = line.find(' ');
  t.ns = std::stoull(line.substr(0, dot)) * 1000 + std::stoull(line.substr(dot + 1, space - dot - 1));
  size_t space2 = line.find(' ', space + 1);
  t.kind = line.substr(space + 1, space2 - space - 1);
  t.fields = space2 == std::string::npos ? "" : line.substr(space2 + 1);
  return t;
}

}  // namespace gfx_test

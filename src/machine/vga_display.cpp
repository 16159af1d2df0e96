// The displayed frame: what the monitor shows, worked out from the VGA's
// state and the text memory only. Screenshots, the window host and the tests
// all look at the screen through this one function.
#include "machine/machine.h"
#include "machine/vga.h"

#include <algorithm>

namespace machine {

namespace {

// The 8x16 character set of text mode, code page 437 order.
constexpr uint8_t kTextFont[256 * 16] = {
#include "machine/vga_text_font.inc"
};

// The attribute controller's palette after a mode 3 set: text colour c is
// shown through DAC entry kTextColours[c].
constexpr uint8_t kTextColours[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

uint8_t Scale(uint8_t six_bits) { return uint8_t((six_bits * 255 + 31) / 63); }

void RgbFromIndexes(DisplayedFrame& f) {
  uint8_t colours[256 * 3];
  for (int i = 0; i < 256 * 3; ++i) colours[i] = Scale(f.dac[i]);
  f.rgb.resize(size_t(f.width) * f.height * 3);
  uint8_t* out = f.rgb.data();
  for (uint8_t index : f.indexes) {
    const uint8_t* colour = colours + index * 3;
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
    out += 3;
  }
}

}  // namespace

bool DisplayedIndexes(const Machine& machine, uint8_t* out) {
  const Vga& vga = *machine.vga;
  if (vga.mode() != 0x13) return false;
  if (vga.screen_off()) {
    std::fill(out, out + Vga::kScreenBytes, uint8_t(0));
    return true;
  }
  vga.ReadVideo(uint32_t(vga.displayed_start()) * 4, out, Vga::kScreenBytes);
  if (uint8_t mask = vga.dac_mask(); mask != 0xFF)
    for (uint8_t* p = out; p != out + Vga::kScreenBytes; ++p) *p &= mask;
  return true;
}

void DacColours(const Vga& vga, uint32_t* out) {
  const auto& dac = vga.dac();
  for (int i = 0; i < 256; ++i)
    out[i] = uint32_t(Scale(dac[i * 3])) << 16 | uint32_t(Scale(dac[i * 3 + 1])) << 8 | Scale(dac[i * 3 + 2]);
}

DisplayedFrame DisplayFrame(const Machine& machine) {
  const Vga& vga = *machine.vga;
  DisplayedFrame f;
  f.dac = vga.dac();
  if (vga.mode() == 0x13) {
    f.width = 320;
    f.height = 200;
    f.indexed = true;
    f.indexes.resize(Vga::kScreenBytes);
    DisplayedIndexes(machine, f.indexes.data());
    RgbFromIndexes(f);
    return f;
  }
  if (vga.mode() == 3) {
    // 80 x 25 cells of 9 x 16 dots. The ninth column repeats the eighth for
    // the line-drawing characters C0h-DFh and is blank for the others.
    f.width = 720;
    f.height = 400;
    f.rgb.assign(size_t(f.width) * f.height * 3, 0);
    const uint8_t* text = const_cast<Machine&>(machine).memory() + VideoBios::kTextBase +
                          uint32_t(vga.displayed_start()) * 2 % VideoBios::kTextSize;
    if (vga.screen_off()) {
      for (size_t i = 0; i < f.rgb.size(); ++i) f.rgb[i] = Scale(f.dac[i % 3]);
      return f;
    }
    for (int row = 0; row < VideoBios::kRows; ++row) {
      for (int column = 0; column < VideoBios::kColumns; ++column) {
        uint8_t ch = text[(row * VideoBios::kColumns + column) * 2];
        uint8_t attribute = text[(row * VideoBios::kColumns + column) * 2 + 1];
        const uint8_t* fg = &f.dac[kTextColours[attribute & 0x0F] * 3];
        const uint8_t* bg = &f.dac[kTextColours[(attribute >> 4) & 0x07] * 3];
        for (int line = 0; line < 16; ++line) {
          uint8_t bits = kTextFont[ch * 16 + line];
          for (int dot = 0; dot < 9; ++dot) {
            bool on = dot < 8 ? (bits >> (7 - dot)) & 1 : (ch >= 0xC0 && ch <= 0xDF && (bits & 1));
            const uint8_t* colour = on ? fg : bg;
            size_t pixel = size_t(row * 16 + line) * f.width + column * 9 + dot;
            for (int c = 0; c < 3; ++c) f.rgb[pixel * 3 + c] = Scale(colour[c]);
          }
        }
      }
    }
    return f;
  }
  // Mode 12h and anything else: the program never shows a picture there.
  f.width = 640;
  f.height = 480;
  f.rgb.assign(size_t(f.width) * f.height * 3, 0);
  return f;
}

}  // namespace machine

// A 256-colour drawing surface for the data set's pictures: palette indexes
// and a 6-bit palette, with the few shapes and the lettering the pictures
// are made of. Everything is clipped to the canvas.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "psf.h"

namespace demo {

struct Rgb {
  int r = 0, g = 0, b = 0;  // 0..63
};

class Canvas {
 public:
  Canvas(int width, int height, uint8_t background = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  const std::array<uint8_t, 768>& palette() const { return palette_; }

  uint8_t At(int x, int y) const;
  // Drawing is clipped to this rectangle (both corners included) as well
  // as to the canvas; NoClip() lifts it.
  void Clip(int x0, int y0, int x1, int y1) { clip_ = {x0, y0, x1, y1}; }
  void NoClip() { clip_ = {0, 0, width_ - 1, height_ - 1}; }
  void Set(int x, int y, uint8_t colour);
  // Rectangles with both corners included.
  void Fill(int x0, int y0, int x1, int y1, uint8_t colour);
  void Outline(int x0, int y0, int x1, int y1, uint8_t colour);
  void Line(int x0, int y0, int x1, int y1, uint8_t colour);
  void Disc(int cx, int cy, int radius, uint8_t colour);
  void Ring(int cx, int cy, int radius, uint8_t colour);

  void SetColour(int index, Rgb rgb);
  // The whole palette of another picture (for pictures shown in its colours).
  void CopyPaletteFrom(const Canvas& other) { palette_ = other.palette_; }
  // `count` colours from `first` on, evenly from `from` to `to`.
  void Ramp(int first, int count, Rgb from, Rgb to);

  // Text in an 8-pixel-wide console font, each pixel drawn as a block of
  // scale_x x scale_y; `colour` gives the index for a row of the scaled
  // glyph (0 = top). With a shadow colour, every ink pixel also casts one
  // pixel down and to the right, under the ink.
  void Text(const BitFont& font, int x, int y, std::string_view text, int scale_x, int scale_y,
            const std::function<uint8_t(int row)>& colour, int shadow = -1);
  static int TextWidth(std::string_view text, int scale_x) { return int(text.size()) * 8 * scale_x; }
  // The same, centred on x.
  void CentredText(const BitFont& font, int centre_x, int y, std::string_view text, int scale_x, int scale_y,
                   const std::function<uint8_t(int row)>& colour, int shadow = -1);

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  std::array<uint8_t, 768> palette_{};
  std::array<int, 4> clip_;
};

// A generator of repeatable pseudo-random numbers (the same every build).
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int Below(int n) { return int(Next() % uint32_t(n)); }

 private:
  uint32_t state_;
};

}  // namespace demo

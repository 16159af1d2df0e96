/*
 * Draws shapes and bitmap lettering as palette indexes, one byte per pixel, stored row by row.
 * Shapes and letters reach the buffer through Set, which drops points outside the clip rectangle.
 * The palette is kept apart from the pixels, so changing a colour later recolours what is already
 * drawn.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdlib>

namespace demo {

Canvas::Canvas(int width, int height, uint8_t background)
    : width_(width),
      height_(height),
      pixels_(size_t(width) * size_t(height), background),
      clip_{0, 0, width - 1, height - 1} {}

// Reading ignores the clip rectangle; a point off the canvas reads as 0.
uint8_t Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void Canvas::Set(int x, int y, uint8_t colour) {
  if (x < clip_[0] || y < clip_[1] || x > clip_[2] || y > clip_[3]) return;
  pixels_[size_t(y) * size_t(width_) + size_t(x)] = colour;
}

void Canvas::Fill(int x0, int y0, int x1, int y1, uint8_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Set(x, y, colour);
}

void Canvas::Outline(int x0, int y0, int x1, int y1, uint8_t colour) {
  Fill(x0, y0, x1, y0, colour);
  Fill(x0, y1, x1, y1, colour);
  Fill(x0, y0, x0, y1, colour);
  Fill(x1, y0, x1, y1, colour);
}

// Steps by integer error, so no division is needed and both ends are drawn. From (0,0) to (3,1)
// the error starts at 3 - 1 = 2 and the points are (0,0), (1,0), (2,1), (3,1).
void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t colour) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Set(x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x0 += sx;
    if (twice <= dx) error += dx, y0 += sy;
  }
}

void Canvas::Disc(int cx, int cy, int radius, uint8_t colour) {
  // The added radius rounds the edge at about half a pixel further out: for radius 2 the limit is
  // 6, so (2,1) with 5 is in and (2,2) with 8 is out.
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x)
      if (x * x + y * y <= radius * radius + radius) Set(cx + x, cy + y, colour);
}

void Canvas::Ring(int cx, int cy, int radius, uint8_t colour) {
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x) {
      const int d = x * x + y * y;
      // The lower bound is the limit of a Disc one smaller, so the two meet without gap or
      // overlap. Radius 0 draws nothing.
      if (d <= radius * radius + radius && d > (radius - 1) * (radius - 1) + (radius - 1)) Set(cx + x, cy + y, colour);
    }
}

void Canvas::SetColour(int index, Rgb rgb) {
  palette_[size_t(index) * 3] = uint8_t(std::clamp(rgb.r, 0, 63));
  palette_[size_t(index) * 3 + 1] = uint8_t(std::clamp(rgb.g, 0, 63));
  palette_[size_t(index) * 3 + 2] = uint8_t(std::clamp(rgb.b, 0, 63));
}

void Canvas::Ramp(int first, int count, Rgb from, Rgb to) {
  for (int i = 0; i < count; ++i) {
    // Dividing by count - 1 makes the last colour exactly `to`: 0 to 63 in 4 steps gives 0, 21,
    // 42, 63. The max avoids a division by zero when count is 1.
    const int d = std::max(1, count - 1);
    SetColour(first + i, {from.r + (to.r - from.r) * i / d, from.g + (to.g - from.g) * i / d,
                          from.b + (to.b - from.b) * i / d});
  }
}

void Canvas::Text(const BitFont& font, int x, int y, std::string_view text, int scale_x, int scale_y,
                  const std::function<uint8_t(int row)>& colour, int shadow) {
  const int rows = font.height * scale_y;
  // The shadow of the whole text is drawn first, so no letter's shadow covers its neighbour's ink.
  // A negative shadow skips that pass.
  for (int pass = shadow >= 0 ? 0 : 1; pass < 2; ++pass) {
    for (size_t k = 0; k < text.size(); ++k) {
      const auto code = static_cast<uint8_t>(text[k]);
      const int left = x + int(k) * 8 * scale_x;
      for (int row = 0; row < rows; ++row)
        for (int col = 0; col < 8 * scale_x; ++col) {
          if (!font.Ink(code, col / scale_x, row / scale_y)) continue;
          if (pass == 0) Set(left + col + 1, y + row + 1, uint8_t(shadow));
          else Set(left + col, y + row, colour(row));
        }
    }
  }
}

void Canvas::CentredText(const BitFont& font, int centre_x, int y, std::string_view text, int scale_x, int scale_y,
                         const std::function<uint8_t(int row)>& colour, int shadow) {
  Text(font, centre_x - TextWidth(text, scale_x) / 2, y, text, scale_x, scale_y, colour, shadow);
}

}  // namespace demo

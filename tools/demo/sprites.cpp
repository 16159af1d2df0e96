#include "sprites.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace demo {

std::vector<uint8_t> SpriteFile(const std::vector<Sprite>& sprites) {
  std::vector<formats::SpriteView> views;
  for (const Sprite& s : sprites) views.push_back({s.width, s.height, s.pixels});
  std::vector<uint8_t> file(formats::FramesSize(views));
  if (file.empty() || formats::EncodeFrames(views, file) != file.size()) {
    throw std::runtime_error("a sprite cannot be stored");
  }
  return file;
}

std::vector<uint8_t> FontFile(const std::vector<formats::Glyph8x8>& glyphs) {
  std::vector<uint8_t> file(glyphs.size() * 64);
  formats::EncodeFont8x8(glyphs, file);
  return file;
}

std::vector<formats::Glyph8x8> Font8x8(const BitFont& vga8) {
  std::vector<formats::Glyph8x8> glyphs(256);
  for (int g = 0; g < 256; ++g) {
    const auto code = static_cast<uint8_t>(32 + g);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) glyphs[size_t(g)][size_t(y * 8 + x)] = vga8.Ink(code, x, y) ? kFontInk : kFontPaper;
  }
  return glyphs;
}

std::vector<Sprite> FramesFont(const BitFont& font, int first_row, int rows, int space_width,
                                        bool bold) {
  auto ink = [&](int c, int x, int y) {
    return font.Ink(uint8_t(c), x, first_row + y) || (bold && font.Ink(uint8_t(c), x - 1, first_row + y));
  };
  std::vector<Sprite> frames(256);
  for (int c = 0; c < 256; ++c) {
    Sprite& frame = frames[size_t(c)];
    if (c == ' ') {
      frame = {uint16_t(space_width), uint16_t(rows), std::vector<uint8_t>(size_t(space_width * rows), 0)};
      continue;
    }
    int left = 9, right = -1;
    if (c > ' ' && c < 127)
      for (int x = 0; x < 9; ++x)
        for (int y = 0; y < rows; ++y)
          if (ink(c, x, y)) left = std::min(left, x), right = std::max(right, x);
    if (right < 0) {
      frame = {1, 1, {0}};
      continue;
    }
    frame.width = uint16_t(right - left + 1);
    frame.height = uint16_t(rows);
    for (int y = 0; y < rows; ++y)
      for (int x = left; x <= right; ++x)
        frame.pixels.push_back(ink(c, x, y)
                                   ? uint8_t(kFramesInk + y * kFramesShades / rows)
                                   : uint8_t(0));
  }
  return frames;
}

namespace {

// A console glyph made bold (each ink pixel doubled to the right) with a
// shadow one pixel down and right, on a transparent ground.
Sprite BoldGlyph(const BitFont& font, uint8_t code) {
  constexpr int kWidth = 10, kHeight = 16;
  Sprite glyph{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight, 0)};
  // Two rows lower than in the console font: the letters' baseline falls on
  // row 13, the last row of the dot that the screen draws 12 rows down.
  auto ink = [&](int x, int y) { return font.Ink(code, x, y - 2) || font.Ink(code, x - 1, y - 2); };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t& p = glyph.pixels[size_t(y * kWidth + x)];
      if (ink(x, y)) p = uint8_t(kGlyphInk + y);
      else if (ink(x - 1, y - 1)) p = kGlyphShadow;
    }
  return glyph;
}

}  // namespace

std::vector<Sprite> ScoreGlyphs(const BitFont& vga16) {
  std::vector<Sprite> glyphs;
  for (char c = 'A'; c <= 'Z'; ++c) glyphs.push_back(BoldGlyph(vga16, uint8_t(c)));
  for (char c = '0'; c <= '9'; ++c) glyphs.push_back(BoldGlyph(vga16, uint8_t(c)));
  glyphs.push_back(BoldGlyph(vga16, '-'));
  glyphs.push_back(BoldGlyph(vga16, ':'));
  // The dot, drawn 12 rows below the top of its line: its two rows are the
  // letters' last two.
  Sprite dot{3, 3, std::vector<uint8_t>(9, 0)};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) dot.pixels[size_t(y * 3 + x)] = uint8_t(kGlyphInk + 12 + y);
  dot.pixels[1 * 3 + 2] = kGlyphShadow;
  dot.pixels[2 * 3 + 1] = kGlyphShadow;
  dot.pixels[2 * 3 + 2] = kGlyphShadow;
  glyphs.push_back(dot);
  return glyphs;
}

}  // namespace demo

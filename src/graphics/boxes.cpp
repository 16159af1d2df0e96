// Rectangles on the mode 13h screen.
#include <algorithm>
#include <cstring>

#include "graphics/graphics.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"
#include "settings/settings.h"

namespace graphics {

namespace {

uint8_t* Screen() { return hw::RealPointer(hw::kGraphicsSegment, 0); }

// Columns x1..x2-1 of row y, cut at the screen's right edge; an empty span
// when x2 <= x1 (the DOS program's 16-bit length would wrap round there).
void Span(uint32_t x1, uint32_t x2, uint32_t y, uint8_t colour) {
  if (y >= uint32_t(kScreenHeight)) return;
  x2 = std::min<uint32_t>(x2, kScreenWidth);
  if (x1 >= x2) return;
  std::memset(Screen() + y * kScreenWidth + x1, colour, x2 - x1);
}

void Pixel(uint32_t x, uint32_t y, uint8_t colour) {
  if (x < uint32_t(kScreenWidth) && y < uint32_t(kScreenHeight)) Screen()[y * kScreenWidth + x] = colour;
}

void FillRows(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t colour) {
  uint32_t last = std::min<uint32_t>(y2, kScreenHeight - 1);
  for (uint32_t y = y1; y <= last; ++y) Span(x1, x2, y, colour);
}

}  // namespace

void FillBox(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t colour) {
  SelectDrawPage(0);
  FillRows(x1, y1, x2, y2, colour);
  // VideoCard 2 (and above) has a single page.
  if (settings::ConfigRecord.VideoCard < 2) {
    SelectDrawPage(1);
    FillRows(x1, y1, x2, y2, colour);
  }
}

void FrameBox(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t colour) {
  Span(x1, x2, y1, colour);
  Span(x1, x2, y2, colour);
  uint32_t last = std::min<uint32_t>(y2, kScreenHeight - 1);
  for (uint32_t y = y1; y <= last; ++y) {
    Pixel(x1, y, colour);
    Pixel(x2, y, colour);
  }
}

}  // namespace graphics

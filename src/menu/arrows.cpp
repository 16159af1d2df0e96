// The page arrows: small pointers in the bottom right corner, drawn straight
// into the screen page.
#include "graphics/graphics.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"
#include "menu/menu.h"

namespace menu {

namespace {

constexpr uint8_t kArrowColour = 255;

// One arrow: per row from y = 190 down, the first and last column lit.
struct ArrowRow {
  uint16_t first;
  uint16_t last;
};

void DrawArrow(const ArrowRow (&rows)[5]) {
  for (uint16_t r = 0; r < 5; ++r)
    for (uint16_t x = rows[r].first; x <= rows[r].last; ++x)
      hw::PokeByte(hw::kGraphicsSegment, uint16_t((190 + r) * graphics::kScreenWidth + x), kArrowColour);
}

}  // namespace

void DrawLeftArrow() { DrawArrow({{302, 302}, {301, 302}, {300, 304}, {301, 302}, {302, 302}}); }

void DrawRightArrow() { DrawArrow({{312, 312}, {312, 313}, {310, 314}, {312, 313}, {312, 312}}); }

}  // namespace menu

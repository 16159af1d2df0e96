/*
 * Draws stored sprites: the header gives the size, the loops are cut to the visible rectangle, and
 * the bytes behind the header are copied row by row.
 */
#include "menu/sprite.h"

#include <algorithm>

#include "hardware/memory.h"
#include "hardware/video_bios.h"

namespace menu {

SpriteSize SizeOf(std::span<const uint8_t> sprite) {
  if (sprite.size() < kSpriteHeader) return {};
  return formats::DecodeSpriteSize(sprite.first<kSpriteHeader>());
}

void DrawSprite(std::span<uint8_t, graphics::kScreenBytes> screen, std::span<const uint8_t> sprite, int32_t x,
                int32_t y, uint8_t colour_offset) {
  SpriteSize size = SizeOf(sprite);
  std::span<const uint8_t> pixels = sprite.size() < kSpriteHeader ? sprite.subspan(0, 0) : sprite.subspan(kSpriteHeader);
  // Only the rows and columns that land on the screen are visited.
  int32_t first_column = std::max<int32_t>(0, -x);
  // With x = 310 and width 16 this gives 10: columns 0 to 9 land on 310 to 319.
  int32_t last_column = std::min<int32_t>(size.width, graphics::kScreenWidth - x);
  int32_t first_row = std::max<int32_t>(0, -y);
  int32_t last_row = std::min<int32_t>(size.height, graphics::kScreenHeight - y);
  for (int32_t row = first_row; row < last_row; ++row) {
    size_t line = size_t(row) * size.width;
    for (int32_t column = first_column; column < last_column; ++column) {
      size_t at = line + size_t(column);
      // Offsets only grow from here on, so the first one past the data ends the drawing.
      if (at >= pixels.size()) return;
      uint8_t p = pixels[at];
      // Tested before the offset is added: a stored 200 with offset 56 wraps to 0 and is still
      // written.
      if (p == 0) continue;
      screen[size_t(y + row) * graphics::kScreenWidth + size_t(x + column)] = uint8_t(p + colour_offset);
    }
  }
}

std::span<uint8_t, graphics::kScreenBytes> DrawPage() {
  return std::span<uint8_t, graphics::kScreenBytes>(hw::RealPointer(hw::kGraphicsSegment, 0), graphics::kScreenBytes);
}

}  // namespace menu

// The sprites of the help pages (frames) and of the score table (glyphs),
// in the layout of formats/sprite.h, kept in memory as stored: one clipped
// transparent copy.
#pragma once
#include <cstdint>
#include <span>

#include "formats/sprite.h"
#include "graphics/graphics.h"

namespace menu {

constexpr uint32_t kSpriteHeader = formats::kSpriteHeaderBytes;
using formats::SpriteSize;

// The size words of a sprite; 0 x 0 when fewer than four bytes are given.
SpriteSize SizeOf(std::span<const uint8_t> sprite);

// Copies every pixel p other than 0 as (p + colour_offset) mod 256 to
// (x + column, y + row). Pixels left of column 0, right of 319, above row 0
// or below 199 are dropped, the rest of the sprite is drawn; pixels the
// bytes given do not hold are not drawn either.
void DrawSprite(std::span<uint8_t, graphics::kScreenBytes> screen, std::span<const uint8_t> sprite, int32_t x,
                int32_t y, uint8_t colour_offset = 0);

// The draw page through the A000h window.
std::span<uint8_t, graphics::kScreenBytes> DrawPage();

}  // namespace menu

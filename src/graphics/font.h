// The font and frames file layouts, as pure functions over their bytes.
//
// Format notes. A font entry has no header: glyph g is the 64 bytes at
// 64 x g, the picture of character 32 + g, eight rows of eight palette
// indexes from the top left. A frames entry is a run of frames with no count
// and no header, each a width word and a height word (16-bit little-endian)
// followed by width x height palette indexes row by row; the last frame ends
// at the end of the entry.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "graphics/graphics.h"

namespace graphics::font {

constexpr uint32_t kGlyphBytes = 64;
constexpr size_t kMaxFrames = 256;

// Draws `text` with its first character's top left at (x, y). Glyph g of
// character c is (c - 32) mod 256. A glyph that lies beyond the end of
// `font` draws nothing (the character still takes its 8 pixels); pixels
// right of column 319 or below row 199 are dropped.
void DrawGlyphs(std::span<uint8_t, kScreenBytes> screen, std::span<const uint8_t> font, uint32_t x, uint32_t y,
                std::string_view text, bool transparent);

struct FrameSpan {
  size_t offset = 0;       // of the frame's header in the entry
  uint32_t block_size = 0; // 4 + width x height: the frame's block
  uint32_t stored = 0;     // bytes of it the entry holds (less when cut short)
};

// The frames of an entry, at most 256. The table ends at the entry's end, at
// a header cut short (an empty entry has no frames), and at a frame whose
// block would not fit the 16-bit sizes of the heap blocks; a frame whose
// pixels are cut short by the entry's end is the last.
std::vector<FrameSpan> SplitFrames(std::span<const uint8_t> entry);

}  // namespace graphics::font

// The 8 x 8 font and the frames files.
//
// Format notes. A font entry has no header: glyph g is the 64 bytes at
// 64 x g, the picture of character 32 + g, eight rows of eight palette
// indexes from the top left; the number of glyphs is the entry's size
// divided by 64. A frames entry is a run of frames in the sprite layout of
// formats/sprite.h; the last frame ends at the end of the entry. Frame i is
// the picture of character i, and each is loaded into a block of its own
// holding its 4 header bytes and pixels.
//
// Contract. Nothing is read outside the font or the entry, nothing written
// outside the 64000-byte screen. The frames table ends at the entry's end,
// at a header cut short (an empty entry has no frames), at the 256th frame
// and at a frame whose block would not fit one 16-bit heap block
// (width x height + 4 > 65519); a frame whose pixels are cut short by the
// entry's end is the last, its block still whole.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formats/screen.h"
#include "formats/sprite.h"

namespace formats::font {

inline constexpr uint32_t kGlyphBytes = 64;
inline constexpr size_t kMaxFrames = 256;
inline constexpr uint32_t kFrameHeaderBytes = kSpriteHeaderBytes;
// The largest block a frame or the font can have: a heap block's 16-bit
// size holds its 16 header bytes too.
inline constexpr uint32_t kMaxBlockBytes = 0xFFFF - 16;

// The glyph of character c: (c - 32) mod 256.
constexpr uint32_t GlyphIndex(char c) { return uint8_t(uint8_t(c) - 32); }

// Draws `text` with its first character's top left at (x, y), characters 8
// pixels apart. A glyph that lies beyond the end of `font` draws nothing (the
// character still takes its 8 pixels); pixels right of column 319 or below
// row 199 are dropped. Transparent: colour 0 leaves the screen as it was.
void DrawGlyphs(std::span<uint8_t, kScreenBytes> screen, std::span<const uint8_t> font, uint32_t x, uint32_t y,
                std::string_view text, bool transparent);

// The bytes of a frame as stored, 4 + width x height, from its 4 header
// bytes (at most 4 + 65535 x 65535, which 32 bits hold).
uint32_t StoredFrameBytes(std::span<const uint8_t, kFrameHeaderBytes> header);
// The block size of a frame from its 4 header bytes; nullopt when the block
// would not fit one heap block, which ends the table.
std::optional<uint16_t> FrameBlockSize(std::span<const uint8_t, kFrameHeaderBytes> header);
// The score table's glyph file has the frames layout, but each glyph takes
// plain memory of its 16-bit size: nullopt above 65535, which ends the file.
std::optional<uint16_t> GlyphSize(std::span<const uint8_t, kFrameHeaderBytes> header);

struct FrameSpan {
  size_t offset = 0;       // of the frame's header in the entry
  uint32_t block_size = 0; // 4 + width x height: the frame's block
  uint32_t stored = 0;     // bytes of it the entry holds (less when cut short)
};

// The frames of a whole entry in `out` (up to its size and 256); returns how
// many there are.
size_t SplitFrames(std::span<const uint8_t> entry, std::span<FrameSpan> out);

}  // namespace formats::font

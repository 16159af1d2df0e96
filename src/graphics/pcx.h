// The PCX decoder, as pure functions over the bytes of a picture entry.
//
// Format notes. A picture entry is a PCX file with 8-bit pixels in one plane
// and a 256-colour palette in its last 768 bytes (R, G, B, 8 bits each). The
// program reads only four header words (16-bit little-endian): the image
// window's Xmax and Ymax at offsets 8 and 10 (ShowPictureAt: Xmax + 1
// columns, Ymax + 1 rows) and the two "resolution" words at 12 and 14, which
// this program's pictures use as width and height (ShowPicture). The
// identification, version, encoding, bits-per-pixel, Xmin/Ymin and
// bytes-per-line fields and the marker byte before the palette are not read.
//
// Pixel data starts at offset 128: a byte with both top bits set (C0h..FFh)
// is a run, the next byte drawn (byte AND 3Fh) times, 0..63 pixels; any other
// byte is one pixel of that colour. Runs are not cut at the end of a row: a
// row ends once its column count reaches the width, possibly beyond it, and
// the next row starts at its own column 0.
//
// A damaged entry never makes the decoder read outside its bytes: when the
// pixel data (which runs on into the palette, as the format has no length
// for it) ends before the last row, decoding stops there and what was drawn
// stays. Nothing is ever written outside the 64000-byte screen.
#pragma once
#include <cstdint>
#include <span>

#include "graphics/graphics.h"

namespace graphics::pcx {

constexpr uint32_t kPixelDataOffset = 128;

enum class Status {
  kComplete = 0,     // every row decoded
  kShortHeader = -1, // the entry ends before offset 128: nothing drawn
  kTruncated = -2,   // the pixel data ended inside a row (or a run)
};

// The entry's last 768 bytes divided by 4 (8-bit to the DAC's 6-bit scale).
// An entry shorter than 768 bytes has no palette: all black.
Palette PaletteOf(std::span<const uint8_t> entry);

// ShowPicture's decode: width and height from offsets 12 and 14, row y,
// column x at screen byte y * 320 + x. A picture up to 320 wide keeps the
// runs that spill over a row end into the start of the next screen row;
// a wider one is cut at the screen's right edge. Rows below the screen and
// bytes past its end are dropped.
Status DecodePicture(std::span<const uint8_t> entry, std::span<uint8_t, kScreenBytes> screen);

// ShowPictureAt's decode: Xmax + 1 columns and Ymax + 1 rows (offsets 8 and
// 10) with the top left at (x, y). Pixels right of column 319 or below row
// 199 are dropped (cut at the screen's edges, not wrapped to the next row).
Status DecodePictureAt(std::span<const uint8_t> entry, std::span<uint8_t, kScreenBytes> screen, uint16_t x,
                       uint16_t y);

}  // namespace graphics::pcx

// The PCX pictures of the banks, decoded into a 320 x 200 screen.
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
// Contract. The run-length decoder takes the pixel data in pieces of any
// size (the program feeds it 2048-byte refills), keeps its place between
// them, including a run code whose colour byte is in the next piece, and
// never reads outside a piece. When the data ends before the last row (the
// format has no length for it: it runs on into the palette), decoding stops
// there and what was drawn stays. Nothing is ever written outside the
// 64000-byte screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/screen.h"

namespace formats::pcx {

inline constexpr uint32_t kPixelDataOffset = 128;
inline constexpr uint32_t kPaletteBytes = 768;
// The decoders' refill size: the pixel data is read 2048 bytes at a time.
inline constexpr uint32_t kRefillBytes = 2048;
// The header bytes that hold the words the program reads (offsets 8..15).
inline constexpr uint32_t kWindowOffset = 8;
inline constexpr uint32_t kSizeOffset = 12;

enum class Status {
  kComplete = 0,     // every row decoded
  kShortHeader = -1, // the entry ends before offset 128: nothing drawn
  kTruncated = -2,   // the pixel data ended inside a row (or a run)
};

// The 768 stored palette bytes divided by 4 (8-bit to the DAC's 6-bit scale).
DacPalette DacPaletteOf(std::span<const uint8_t, kPaletteBytes> stored);
// The entry's last 768 bytes as a DAC palette. An entry shorter than 768
// bytes has no palette: all black.
DacPalette PaletteOf(std::span<const uint8_t> entry);

// A 16-bit little-endian word of `bytes` at `offset`; bytes past the end
// read as 0.
uint16_t Word(std::span<const uint8_t> bytes, size_t offset);

// Where decoded pixels go: row r, column c of the picture at screen pixel
// (x + c, y + r). With `spill`, a run over a row's end goes on at the start
// of the next screen row (ShowPicture's pictures up to 320 wide) and only
// the screen's end cuts it; without, pixels right of column 319 are dropped.
struct Placement {
  uint32_t x = 0, y = 0;
  uint32_t columns = 0, rows = 0;  // rows already cut to the screen
  bool spill = false;
};
// ShowPicture: width and height from offsets 12 and 14, at the top left. A
// picture wider than 320 is cut at the right edge; rows below the screen
// are not decoded.
Placement PicturePlacement(uint16_t width, uint16_t height);
// ShowPictureAt: Xmax + 1 columns and Ymax + 1 rows (offsets 8 and 10) with
// the top left at (x, y); cut at the screen's right and bottom edges.
Placement PictureAtPlacement(uint16_t xmax, uint16_t ymax, uint16_t x, uint16_t y);

class RunLengthDecoder {
 public:
  explicit RunLengthDecoder(const Placement& placement);
  // Decodes the next piece of pixel data until it is used up or the last
  // row is done; returns the bytes of `data` it took.
  size_t Feed(std::span<const uint8_t> data, std::span<uint8_t, kScreenBytes> screen);
  bool Done() const { return done_; }

 private:
  void Put(uint32_t count, uint8_t colour, std::span<uint8_t, kScreenBytes> screen) const;

  Placement placement_;
  uint32_t row_ = 0, column_ = 0;
  bool run_pending_ = false;  // a run code was taken, its colour byte not yet
  uint8_t run_count_ = 0;
  bool done_ = false;
};

// The two decodes over a whole entry in memory (the tools and the tests).
Status DecodePicture(std::span<const uint8_t> entry, std::span<uint8_t, kScreenBytes> screen);
Status DecodePictureAt(std::span<const uint8_t> entry, std::span<uint8_t, kScreenBytes> screen, uint16_t x,
                       uint16_t y);

}  // namespace formats::pcx

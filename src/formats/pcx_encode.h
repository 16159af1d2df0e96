// Writing 256-colour pictures in the PCX form the program reads.
//
// Format notes (what the writer guarantees, beyond a standard 8-bit PCX):
//
//   offsets 8/10    Xmax = width - 1, Ymax = height - 1; Xmin = Ymin = 0
//   offsets 12/14   width and height: the program sizes full-screen pictures
//                   by these two words (the "resolution" fields), so they
//                   hold the picture's size, not a dpi value
//   offset 66       bytes per line = width: rows are never padded, as the
//                   program's decoder does not read this field
//   offset 128      run-length coded rows; a run never crosses a row, and a
//                   single pixel of colour C0h or above is written as a run
//                   of one
//   end - 769       the marker byte 0Ch, then 768 palette bytes: each 6-bit
//                   DAC value times 4
//
// Contract: EncodePcx writes into the caller's buffer and allocates
// nothing; PcxSizeBound gives a buffer size that always suffices.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

struct IndexedPicture {
  uint16_t width = 0;
  uint16_t height = 0;
  std::span<const uint8_t> pixels;   // width x height palette indexes, rows from the top
  std::span<const uint8_t> palette;  // 768 DAC values 0..63: red, green, blue of colours 0..255
};

// The most bytes a picture of that size can take: the header, every pixel
// as a run of one, the marker and the palette.
constexpr size_t PcxSizeBound(uint16_t width, uint16_t height) {
  return 128 + 2 * size_t{width} * height + 1 + 768;
}

// Writes the whole PCX file to the start of `out` and returns its size.
// Returns 0, having written nothing that counts, when the picture is empty,
// the pixels or the palette are not of the stated size, a palette value is
// above 63, or `out` is too small.
size_t EncodePcx(const IndexedPicture& picture, std::span<uint8_t> out);

}  // namespace formats

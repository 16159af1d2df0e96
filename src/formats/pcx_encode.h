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
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

struct IndexedPicture {
  uint16_t width = 0;
  uint16_t height = 0;
  std::span<const uint8_t> pixels;   // width x height palette indexes, rows from the top
  std::span<const uint8_t> palette;  // 768 DAC values 0..63: red, green, blue of colours 0..255
};

// The whole PCX file. Returns an empty vector when the picture is empty or
// the pixels or the palette are not of the stated size, or a palette value
// is above 63.
std::vector<uint8_t> EncodePcx(const IndexedPicture& picture);

}  // namespace formats

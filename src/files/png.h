// PNG files' bytes, for screenshots and the demo builder's pictures.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace files {

// `height` rows of `width` RGB pixels as a PNG file's bytes, appended to
// `out`; false when there are too few pixels or libpng fails.
bool EncodePng(int width, int height, std::span<const uint8_t> rgb, std::vector<uint8_t>& out);

// `height` rows of `width` palette indexes with their 256-colour palette
// (8-bit red, green and blue) as an indexed PNG file's bytes, appended to
// `out`; false when there are too few pixels or colours, or libpng fails.
bool EncodeIndexedPng(int width, int height, std::span<const uint8_t> indexes, std::span<const uint8_t> palette,
                      std::vector<uint8_t>& out);

}  // namespace files

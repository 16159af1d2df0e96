/*
 * Turns raw pixel rows into the bytes of a PNG in memory through libpng. Both public encoders end
 * in the shared Encode, which checks the amount of input first, then has libpng hand its output to
 * a callback that appends to the caller's vector.
 */
#include "files/png.h"

#include <png.h>

namespace files {

namespace {

// The io pointer is the vector Encode gave to png_set_write_fn; libpng calls this with successive
// pieces, so each goes at the end.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Must be given: with a null flush function libpng falls back to its own, which treats the io
// pointer as a FILE.
void NoFlush(png_structp) {}

// Rows of `bytes_per_pixel` bytes a pixel, with `palette` for an indexed one.
bool Encode(int width, int height, int colour_type, size_t bytes_per_pixel, std::span<const uint8_t> pixels,
            std::span<const png_color> palette, std::vector<uint8_t>& out) {
  const size_t row_bytes = size_t(width) * bytes_per_pixel;
  // A 320 by 200 RGB picture has rows of 960 bytes and needs 192000; bytes beyond that are
  // ignored.
  if (width <= 0 || height <= 0 || pixels.size() < row_bytes * size_t(height)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Null when either structure could not be made; the destroy call accepts a null `png`.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports errors by longjmp; nothing here owns anything across it
  // but the two structures, which the handler frees.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendPngBytes, NoFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Has to come before png_write_info, which writes the palette chunk out ahead of the rows.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels.data()) + size_t(y) * row_bytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePng(int width, int height, std::span<const uint8_t> rgb, std::vector<uint8_t>& out) {
  return Encode(width, height, PNG_COLOR_TYPE_RGB, 3, rgb, {}, out);
}

bool EncodeIndexedPng(int width, int height, std::span<const uint8_t> indexes, std::span<const uint8_t> palette,
                      std::vector<uint8_t>& out) {
  if (palette.size() < 256 * 3) return false;
  std::vector<png_color> colours(256);
  for (size_t i = 0; i < 256; ++i) colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  return Encode(width, height, PNG_COLOR_TYPE_PALETTE, 1, indexes, colours, out);
}

}  // namespace files

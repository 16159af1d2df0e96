/*
 * Converts between canvases, whose palette values have 6 bits, and indexed PNG images, whose
 * values have 8. Writing builds the whole file in memory; reading goes through libpng, whose
 * errors come back by longjmp and leave as exceptions. A palette written and read back is
 * unchanged, because the reader's division by 4 drops exactly what the widening added.
 */
#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "files/png.h"

namespace demo {

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
  std::vector<uint8_t> palette(256 * 3);
  // 63 becomes 252 + 3 = 255 and 0 stays 0, so the widened values span the full 8-bit range.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(canvas.palette()[i] * 4 + canvas.palette()[i] / 16);
  std::vector<uint8_t> out;
  if (!files::EncodeIndexedPng(canvas.width(), canvas.height(), canvas.pixels(), palette, out))
    throw std::runtime_error("libpng could not write a picture");
  return out;
}

Canvas ReadPng(const std::filesystem::path& path) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("libpng could not start");
  }
  // No error handlers were passed above, so a libpng failure in the calls below jumps back here,
  // and the structs are freed before the throw.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path.string() + " is not a readable PNG");
  }
  png_init_io(png, file.get());
  // Packed pixels of 1, 2 or 4 bits come out one index a byte.
  png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                       png_get_PLTE(png, info, &colours, &count) == PNG_INFO_PLTE;
  if (!indexed || width == 0 || height == 0 || width > 320 || height > 200) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path.string() + " is not an indexed PNG of at most 320 x 200 pixels");
  }
  Canvas canvas(int(width), int(height), 0);
  for (int i = 0; i < count && i < 256; ++i) {
    canvas.SetColour(i, {colours[i].red / 4, colours[i].green / 4, colours[i].blue / 4});
  }
  // The rows, like the palette, belong to the libpng structs and must be copied before those are
  // destroyed.
  png_bytepp rows = png_get_rows(png, info);
  for (png_uint_32 y = 0; y < height; ++y)
    for (png_uint_32 x = 0; x < width; ++x) canvas.Set(int(x), int(y), rows[y][x]);
  png_destroy_read_struct(&png, &info, nullptr);
  return canvas;
}

}  // namespace demo

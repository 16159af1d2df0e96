#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace demo {
namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng could not start");
  }
  std::vector<png_color> palette(256);
  for (size_t i = 0; i < 256; ++i) {
    auto widen = [&](size_t k) { return png_byte(canvas.palette()[3 * i + k] * 4 + canvas.palette()[3 * i + k] / 16); };
    palette[i] = {widen(0), widen(1), widen(2)};
  }
  // libpng reports errors by longjmp; nothing here owns anything across it
  // but the two structures, which the handler frees.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write a picture");
  }
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_IHDR(png, info, png_uint_32(canvas.width()), png_uint_32(canvas.height()), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), 256);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height(); ++y) {
    png_write_row(png, const_cast<png_bytep>(canvas.pixels().data() + size_t(y) * size_t(canvas.width())));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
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
  png_bytepp rows = png_get_rows(png, info);
  for (png_uint_32 y = 0; y < height; ++y)
    for (png_uint_32 x = 0; x < width; ++x) canvas.Set(int(x), int(y), rows[y][x]);
  png_destroy_read_struct(&png, &info, nullptr);
  return canvas;
}

}  // namespace demo

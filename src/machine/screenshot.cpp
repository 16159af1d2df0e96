#include "machine/screenshot.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "machine/machine.h"
#include "machine/vga.h"

namespace machine {

namespace {

bool WriteRaw(const Machine& machine, const std::filesystem::path& path, std::string& error) {
  DisplayedFrame frame = DisplayFrame(machine);
  std::vector<uint8_t> bytes;
  if (frame.indexed) {
    bytes = frame.indexes;
  } else {
    const Vga& vga = *machine.vga;
    uint32_t start = uint32_t(vga.displayed_start()) * 4;
    for (uint32_t i = 0; i < Vga::kScreenBytes; ++i) bytes.push_back(vga.VideoByte(start + i));
  }
  bytes.insert(bytes.end(), frame.dac.begin(), frame.dac.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool WritePng(const Machine& machine, const std::filesystem::path& path, std::string& error) {
  DisplayedFrame frame = DisplayFrame(machine);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) {
    error = "cannot write " + path.string();
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory writing " + path.string();
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + path.string();
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y)
    png_write_row(png, frame.rgb.data() + size_t(y) * frame.width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool WriteScreenshot(const Machine& machine, const std::filesystem::path& path, std::string& error) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".raw") return WriteRaw(machine, path, error);
  return WritePng(machine, path, error);
}

}  // namespace machine

/*
 * Turns the frame a machine is showing into a file, its format picked by the path's extension.
 * Either format is first built whole in a byte vector, so a failed encoding never reaches the file
 * writer, which is called once with the finished bytes.
 */
#include "machine/screenshot.h"

#include <png.h>

#include <cctype>
#include <vector>

#include "machine/machine.h"
#include "machine/vga.h"
#include "tool_files.h"

namespace machine {

namespace {

std::vector<uint8_t> RawBytes(const Machine& machine) {
  DisplayedFrame frame = DisplayFrame(machine);
  std::vector<uint8_t> bytes;
  if (frame.indexed) {
    bytes = frame.indexes;
  } else {
    const Vga& vga = *machine.vga;
    // The start address is scaled by four to index single video bytes: 100 becomes 400.
    uint32_t start = uint32_t(vga.displayed_start()) * 4;
    for (uint32_t i = 0; i < Vga::kScreenBytes; ++i) bytes.push_back(vga.VideoByte(start + i));
  }
  bytes.insert(bytes.end(), frame.dac.begin(), frame.dac.end());
  return bytes;
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

// Appends to `out` without clearing it, so a failure midway can leave part of a PNG there; use
// `out` only on true.
bool EncodePng(int width, int height, std::span<const uint8_t> rgb, std::vector<uint8_t>& out) {
  if (rgb.size() < size_t(width) * size_t(height) * 3) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports errors by jumping back here, so this must precede the calls below. `png` and
  // `info` stay unchanged after it, which keeps them valid for the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are packed without padding: at width 320, row 2 starts at byte 1920.
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgb.data()) + size_t(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}


bool WriteScreenshot(const Machine& machine, const std::filesystem::path& path, std::string& error) {
  std::string extension = path.extension().string();
  // Makes ".RAW" match too; the cast matters because tolower is undefined for negative char
  // values.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::vector<uint8_t> bytes;
  if (extension == ".raw") {
    bytes = RawBytes(machine);
  } else if (DisplayedFrame frame = DisplayFrame(machine); !EncodePng(frame.width, frame.height, frame.rgb, bytes)) {
    error = "out of memory writing " + path.string();
    return false;
  }
  // Written whole beside the target and renamed over it; a link of its name
  // is replaced, never written through.
  std::string reason;
  if (!tools::WriteWhole(path.string(), bytes, tools::WriteRules{}, reason)) {
    error = "cannot write " + path.string() + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace machine

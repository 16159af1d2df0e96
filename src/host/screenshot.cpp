/*
 * Turns the displayed frame into the bytes of one file, raw or PNG by the path's extension, and
 * hands them to files::WriteWhole. Nothing is written until the whole file is built in memory, so
 * a failed encoding leaves the disk untouched.
 */
#include "host/screenshot.h"

#include <cctype>
#include <vector>

#include "files/files.h"
#include "files/png.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace host {

namespace {

std::vector<uint8_t> RawBytes(const machine::Machine& machine) {
  machine::DisplayedFrame frame = machine::DisplayFrame(machine);
  std::vector<uint8_t> bytes;
  if (frame.indexed) {
    bytes = frame.indexes;
  } else {
    const machine::Vga& vga = *machine.vga;
    // The start address counts steps of four bytes: a start of 16000 begins the copy at byte
    // 64000.
    uint32_t start = uint32_t(vga.displayed_start()) * 4;
    for (uint32_t i = 0; i < machine::Vga::kScreenBytes; ++i) bytes.push_back(vga.VideoByte(start + i));
  }
  bytes.insert(bytes.end(), frame.dac.begin(), frame.dac.end());
  return bytes;
}

}  // namespace

bool WriteScreenshot(const machine::Machine& machine, const std::filesystem::path& path, std::string& error) {
  std::string extension = path.extension().string();
  // The cast keeps std::tolower defined for negative chars; .RAW then matches .raw as well.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::vector<uint8_t> bytes;
  if (extension == ".raw") {
    bytes = RawBytes(machine);
  } else if (machine::DisplayedFrame frame = machine::DisplayFrame(machine);
             !files::EncodePng(frame.width, frame.height, frame.rgb, bytes)) {
    error = "out of memory writing " + path.string();
    return false;
  }
  // Written whole beside the target and renamed over it; a link of its name
  // is replaced, never written through.
  std::string reason;
  if (!files::WriteWhole(path.string(), bytes, files::WriteRules{}, reason)) {
    error = "cannot write " + path.string() + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace host

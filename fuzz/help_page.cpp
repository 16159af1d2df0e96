// A help page and its frames file on arbitrary bytes, read and drawn on a
// started screen through the real bank reader: no crash, no hang, no read
// outside a frame's block, nothing written past the 64000 bytes of the
// screen, and the heap back where it was once released. A page may end the
// program (a name its bank does not hold, frames too large for the heap); it
// may never do anything else.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"
#include "literal_stream.h"
#include "machine_target.h"
#include "scratch_directory.h"
#include "menu/help.h"
#include "menu/menu.h"
#include "settings/settings.h"

namespace {

const std::filesystem::path& Directory() {
  static const fuzz::ScratchDirectory dir("help");
  return dir.path();
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> Pack(std::span<const uint8_t> data) {
  return fuzz::PackLiterals(data);
}

// One bank entry: its 26-byte header and its packed bytes.
void AddEntry(std::vector<uint8_t>& bank, const std::string& name, std::span<const uint8_t> data,
              const std::vector<uint8_t>& packed) {
  bank.insert(bank.end(), 5, 0);
  bank.push_back(uint8_t(name.size()));
  for (size_t i = 0; i < 12; ++i) bank.push_back(i < name.size() ? uint8_t(name[i]) : 0);
  Put32(bank, uint32_t(packed.size()));
  Put32(bank, uint32_t(data.size()));
  bank.insert(bank.end(), packed.begin(), packed.end());
}

// A PCX header whose image window is (xmax, ymax), then `pixels` bytes of
// single-pixel codes; no palette.
std::vector<uint8_t> Picture(uint16_t xmax, uint16_t ymax, size_t pixels) {
  std::vector<uint8_t> p(128, 0);
  p[0] = 10;
  p[1] = 5;
  p[2] = 1;
  p[3] = 8;
  p[8] = uint8_t(xmax);
  p[9] = uint8_t(xmax >> 8);
  p[10] = uint8_t(ymax);
  p[11] = uint8_t(ymax >> 8);
  for (size_t i = 0; i < pixels; ++i) p.push_back(uint8_t(0x40 + i % 0x40));
  return p;
}

constexpr uint8_t kGuard = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes 0-1: the page's length n; then the page; the rest is the frames
  // file, stored both as "CHAR12.JFT" and as "F.JFT" for a frames line.
  if (size < 2) return 0;
  size_t n = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  std::span<const uint8_t> page(data + 2, n);
  std::span<const uint8_t> frames(data + 2 + n, size - 2 - n);

  // The two placed pictures are the same every time: a 4 x 3 one and one
  // that claims 65536 x 65536 pixels.
  static const std::vector<uint8_t> small = Picture(3, 2, 12);
  static const std::vector<uint8_t> big = Picture(0xFFFF, 0xFFFF, 3000);
  static const std::vector<uint8_t> small_packed = Pack(small);
  static const std::vector<uint8_t> big_packed = Pack(big);
  std::vector<uint8_t> frames_packed = Pack(frames);
  std::vector<uint8_t> bank;
  AddEntry(bank, "HELP1.INS", page, Pack(page));
  AddEntry(bank, "CHAR12.JFT", frames, frames_packed);
  AddEntry(bank, "F.JFT", frames, frames_packed);
  AddEntry(bank, "P.PCX", small, small_packed);
  AddEntry(bank, "BIG.PCX", big, big_packed);
  const auto& dir = Directory();
  {
    std::ofstream out(dir / "ORDER.-0", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size()));
  }

  static const machine::Options options = [&] {
    machine::Options o;
    o.dir = dir;
    o.heap_kb = 160;
    o.time_limit_ns = 60'000'000'000ull;
    return o;
  }();
  fuzz::MachineFor(options);
  frame::ResetState();
  settings::ResetState();
  bank::ResetState();
  graphics::ResetState();
  menu::ResetHelpState();
  graphics::InitGraphics();
  graphics::InitScreen();
  frame::MenuMark = hw::HeapMark();
  const uint32_t free_at_mark = hw::HeapTotalFree();

  // The rest of the screen window past the screen's 64000 bytes.
  uint8_t* window = hw::RealPointer(hw::kGraphicsSegment, 0);
  std::memset(window + graphics::kScreenBytes, kGuard, 0x10000 - graphics::kScreenBytes);

  bank::CurrentBank = "order.-0";
  try {
    graphics::LoadFrames("char12.jft");
    menu::TextY = 30;
    menu::ColourOffset = 0;
    graphics::SelectDrawPage(0);
    bank::OpenBankEntry("help1.ins");
    menu::ReadHelpLines();
    bank::CloseBankEntry();
    if (menu::HelpLineCount > menu::kHelpLineCount) std::abort();
    for (size_t i = 0; i < menu::HelpLineCount; ++i) {
      if (menu::HelpLines[i].size() > menu::kHelpLineLength) std::abort();
      menu::InterpretHelpLine(menu::HelpLines[i]);
    }
    menu::DrawLeftArrow();
    menu::DrawRightArrow();
    frame::ReleaseToMark();
    if (hw::HeapTotalFree() != free_at_mark) std::abort();  // every load given back
  } catch (const frame::ProgramEnd&) {
    return 0;  // a stop leaves the graphics mode, and the window with it
  }
  graphics::SelectDrawPage(0);
  for (uint32_t i = graphics::kScreenBytes; i < 0x10000; ++i)
    if (window[i] != kGuard) std::abort();
  return 0;
}

// The score table's glyph file and VORNE.TOP on arbitrary bytes: the glyphs
// loaded through the real bank reader and every row drawn as the score
// screen draws it (and each name also unchecked): no crash, no read outside
// a glyph's block, nothing written past the 64000 bytes of the screen. A
// glyph file too large for the heap may end the program, nothing else.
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
#include "menu/high_scores.h"
#include "menu/menu.h"
#include "settings/settings.h"

namespace {

const std::filesystem::path& Directory() {
  static const fuzz::ScratchDirectory dir("glyphs");
  return dir.path();
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void Write(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

constexpr uint8_t kGuard = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: the length of VORNE.TOP (0..200 as given); then its bytes; the
  // rest is the glyph file.
  if (size < 1) return 0;
  size_t top = std::min<size_t>(data[0] > 200 ? 200 : data[0], size - 1);
  std::span<const uint8_t> scores(data + 1, top);
  std::span<const uint8_t> glyphs(data + 1 + top, size - 1 - top);

  const std::string name = "TOP5.BBK";
  std::vector<uint8_t> packed = fuzz::PackLiterals(glyphs);
  std::vector<uint8_t> bank(5, 0);
  bank.push_back(uint8_t(name.size()));
  for (size_t i = 0; i < 12; ++i) bank.push_back(i < name.size() ? uint8_t(name[i]) : 0);
  Put32(bank, uint32_t(packed.size()));
  Put32(bank, uint32_t(glyphs.size()));
  bank.insert(bank.end(), packed.begin(), packed.end());
  const auto& dir = Directory();
  Write(dir / "VORNE.-0", bank);
  Write(dir / "VORNE.TOP", scores);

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
  menu::ResetScoreState();
  settings::ReadSettingsFiles();
  graphics::InitGraphics();
  graphics::InitScreen();
  menu::ClearGlyphTable();
  frame::MenuMark = hw::HeapMark();
  const uint32_t free_at_mark = hw::HeapTotalFree();
  uint8_t* window = hw::RealPointer(hw::kGraphicsSegment, 0);
  std::memset(window + graphics::kScreenBytes, kGuard, 0x10000 - graphics::kScreenBytes);

  bank::CurrentBank = "VORNE.-0";
  try {
    menu::LoadGlyphs("top5.bbk");
    for (int n = 1; n <= 5; ++n) {
      const settings::ScoreEntry& entry = settings::ScoreTable.Entries[n - 1];
      std::string_view shown = menu::EntryName(entry);
      if (shown.size() > sizeof entry.Name) std::abort();
      uint16_t y = menu::ScoreRowY(n);
      menu::DrawGlyphText(40, y, shown);
      menu::DrawGlyphText(160, y, menu::PadNumber(entry.Score, 7));
      menu::DrawGlyphText(260, y, menu::PadNumber(entry.Progress >> 4, 1) + "." + menu::PadNumber(entry.Progress & 15, 1));
    }
    // Every character code at the screen's corners and far off it.
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(char(c));
    menu::DrawGlyphText(0, 0, all);
    menu::DrawGlyphText(310, 190, all);
    menu::DrawGlyphText(0xFFF0, 0xFFF0, all);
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

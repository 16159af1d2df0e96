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
#include "machine_target.h"
#include "scratch_directory.h"
#include "screen_target.h"
#include "menu/high_scores.h"
#include "menu/menu.h"
#include "settings/settings.h"

namespace {

const std::filesystem::path& Directory() {
  static const fuzz::ScratchDirectory dir("glyphs");
  return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: the length of VORNE.TOP (0..200 as given); then its bytes; the
  // rest is the glyph file.
  if (size < 1) return 0;
  size_t top = std::min<size_t>(data[0] > 200 ? 200 : data[0], size - 1);
  std::span<const uint8_t> scores(data + 1, top);
  std::span<const uint8_t> glyphs(data + 1 + top, size - 1 - top);

  std::vector<uint8_t> bank;
  fuzz::AddEntry(bank, "TOP5.BBK", glyphs);
  const auto& dir = Directory();
  fuzz::WriteFile(dir / "VORNE.-0", bank);
  fuzz::WriteFile(dir / "VORNE.TOP", scores);

  static const machine::Options options = fuzz::ScreenOptions(dir);
  fuzz::StartProgram(options);  // the glyph table empty among the rest
  settings::ReadSettingsFiles();
  return fuzz::DrawOnScreen([] {
    bank::CurrentBank = "VORNE.-0";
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
  });
}

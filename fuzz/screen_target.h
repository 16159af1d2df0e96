// What the targets that draw through the program's bank reader share: the
// bank they write into the scratch directory (each entry under its header,
// packed as literals), the machine they run on, and the guard bytes past the
// screen's 64000 in its 64 KiB window, which no drawing may touch.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "formats/bank.h"
#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"
#include "literal_stream.h"
#include "machine/machine.h"
#include "machine_target.h"

namespace fuzz {

// One bank entry: its 26-byte header and `packed`, the packed form of `data`.
inline void AddEntry(std::vector<uint8_t>& bank, std::string_view name, std::span<const uint8_t> data,
                     std::span<const uint8_t> packed) {
  const auto head = formats::EncodeEntryHeader(*formats::MakeEntryHeader(name, packed.size(), int64_t(data.size())));
  bank.insert(bank.end(), head.begin(), head.end());
  bank.insert(bank.end(), packed.begin(), packed.end());
}

inline void AddEntry(std::vector<uint8_t>& bank, std::string_view name, std::span<const uint8_t> data) {
  AddEntry(bank, name, data, PackLiterals(data));
}

inline void WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The machine a drawing target runs on: its files in `dir`, a 160 KiB heap,
// and a minute of virtual time for an input.
inline machine::Options ScreenOptions(const std::filesystem::path& dir) {
  machine::Options o;
  o.dir = dir;
  o.heap_kb = 160;
  o.time_limit_ns = 60'000'000'000ull;
  return o;
}

inline constexpr uint8_t kGuard = 0xA5;

// Fills the screen window past the screen with kGuard.
inline void GuardPastScreen() {
  uint8_t* window = hw::RealPointer(hw::kGraphicsSegment, 0);
  std::memset(window + graphics::kScreenBytes, kGuard, 0x10000 - graphics::kScreenBytes);
}

// Whether the window past the screen still holds only kGuard.
inline bool PastScreenUntouched() {
  const uint8_t* window = hw::RealPointer(hw::kGraphicsSegment, 0);
  for (uint32_t i = graphics::kScreenBytes; i < 0x10000; ++i)
    if (window[i] != kGuard) return false;
  return true;
}

// The program on the machine for this input, every module's variables as at
// the program's start; nothing started yet.
inline void StartProgram(const machine::Options& options) {
  MachineFor(options);
  frame::ResetProgramVariables();
}

// The graphics started and the screen set up as the menu has them, the heap
// marked there and the window past the screen guarded; then draw(). A stop
// of the program ends the input; otherwise the release at the mark gives
// back every load, and nothing past the screen was written. Aborts where
// either fails.
template <typename Draw>
int DrawOnScreen(Draw&& draw) {
  graphics::InitGraphics();
  graphics::InitScreen();
  frame::MenuMark = hw::HeapMark();
  const uint32_t free_at_mark = hw::HeapTotalFree();
  GuardPastScreen();
  try {
    draw();
    frame::ReleaseToMark();
    if (hw::HeapTotalFree() != free_at_mark) std::abort();  // every load given back
  } catch (const frame::ProgramEnd&) {
    return 0;  // a stop leaves the graphics mode, and the window with it
  }
  graphics::SelectDrawPage(0);
  if (!PastScreenUntouched()) std::abort();
  return 0;
}

}  // namespace fuzz

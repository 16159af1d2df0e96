// The score table screen (menu item 3).
#include "menu/high_scores.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "bank/bank.h"
#include "formats/font.h"
#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/cpu.h"
#include "hardware/dos.h"
#include "hardware/video_bios.h"
#include "input/input.h"
#include "menu/menu.h"
#include "menu/sprite.h"

namespace menu {

std::array<hw::FarPointer, kGlyphSlots> GlyphTable{};

namespace {

constexpr uint16_t kNameColumn = 40;
constexpr uint16_t kScoreColumn = 160;
constexpr uint16_t kPositionColumn = 260;
constexpr uint16_t kSpaceWidth = 10;
constexpr uint16_t kDotWidth = 4;
constexpr uint16_t kDotDrop = 12;

bool Empty(hw::FarPointer slot) { return slot == hw::FarPointer{}; }

std::span<const uint8_t> GlyphBytes(hw::FarPointer glyph) {
  if (Empty(glyph)) return {};
  const uint8_t* bytes = hw::RealPointer(glyph.segment, glyph.offset);
  SpriteSize size = SizeOf(std::span<const uint8_t>(bytes, kSpriteHeader));
  return std::span<const uint8_t>(bytes, kSpriteHeader + size_t(size.width) * size.height);
}

uint16_t GlyphWidth(hw::FarPointer glyph) { return SizeOf(GlyphBytes(glyph)).width; }

[[noreturn]] void GlyphMemoryStop(std::string_view name) {
  hw::SetVideoMode(0x03);
  hw::dos::WriteConsole("error allocating memory:" + std::string(name) + "\r\n");
  frame::EndProgram(frame::kExitFatal);
}

bool EndingKey() {
  return input::ActionFire1 || input::ActionFire2 || input::Keys[input::kKeySpace] ||
         input::Keys[input::kKeyEnter] || input::Keys[input::kKeyEsc];
}

// The key that opened the screen must be let go first; Ctrl too, though it
// never closes the screen.
bool OpeningKey() {
  return input::ActionFire1 || input::ActionFire2 || input::Keys[input::kKeySpace] ||
         input::Keys[input::kKeyEnter] || input::Keys[input::kKeyCtrl];
}

void DrawScoreRow(int n, const settings::ScoreEntry& entry) {
  uint16_t y = ScoreRowY(n);
  DrawGlyphText(kNameColumn, y, EntryName(entry));
  DrawGlyphText(kScoreColumn, y, PadNumber(entry.Score, 7));
  DrawGlyphText(kPositionColumn, y, PadNumber(entry.Progress >> 4, 1) + "." + PadNumber(entry.Progress & 0x0F, 1));
}

}  // namespace

void ClearGlyphTable() { GlyphTable.fill(hw::FarPointer{}); }
void ResetScoreState() { ClearGlyphTable(); }

void LoadGlyphs(std::string_view name) {
  bank::OpenBankEntry(name);
  // The glyph file has the layout of a frames file: each glyph's width and
  // height, a step back, then the glyph whole into its memory.
  for (size_t i = 0; i < kGlyphSlots && !bank::BankEnd; ++i) {
    uint8_t header[formats::font::kFrameHeaderBytes];
    if (bank::ReadBank(header, sizeof header) < sizeof header) break;  // a header cut short
    bank::SkipBank(-int16_t(sizeof header));
    auto size = formats::font::GlyphSize(header);
    if (!size) break;  // a glyph over 16 bits ends the file
    if (hw::HeapLargestFree() < *size) GlyphMemoryStop(name);
    hw::FarPointer block = frame::GetMem(*size);
    uint8_t* bytes = hw::RealPointer(block.segment, block.offset);
    uint16_t got = bank::ReadBank(bytes, *size);
    // A last glyph cut short by the entry's end keeps 0 for its missing
    // pixels, not stale heap.
    std::memset(bytes + got, 0, size_t(*size - got));
    GlyphTable[i] = block;
  }
  bank::CloseBankEntry();
}

void DrawGlyph(hw::FarPointer glyph, int32_t x, int32_t y) { DrawSprite(DrawPage(), GlyphBytes(glyph), x, y); }

void DrawGlyphText(uint16_t x, uint16_t y, std::string_view text) {
  for (char ch : text) {
    uint8_t c = uint8_t(ch);
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
      hw::FarPointer glyph = GlyphTable[c - 'A'];
      graphics::SelectDrawPage(0);
      DrawGlyph(glyph, x, y);
      x = uint16_t(x + GlyphWidth(glyph));
    } else if (c == ' ') {
      x = uint16_t(x + kSpaceWidth);
    } else if (c >= '0' && c <= '9') {
      hw::FarPointer glyph = GlyphTable[kDigitSlot + (c - '0')];
      graphics::SelectDrawPage(0);
      DrawGlyph(glyph, x, y);
      x = uint16_t(x + GlyphWidth(glyph) + 1);
    } else if (c == '.') {
      graphics::SelectDrawPage(0);
      DrawGlyph(GlyphTable[kDotSlot], x, int32_t(y) + kDotDrop);
      x = uint16_t(x + kDotWidth);
    }
  }
}

std::string PadNumber(int32_t value, int width) {
  std::string text = frame::IntToText(value);
  if (int(text.size()) < width) text.insert(0, size_t(width) - text.size(), '0');
  return text;
}

std::string_view EntryName(const settings::ScoreEntry& entry) { return formats::ScoreEntryName(entry); }

uint16_t ScoreRowY(int n) { return n == 1 ? 70 : uint16_t(17 * n + 60); }

void WaitForKeyOrTimeout(uint16_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (EndingKey()) return;
    hw::Delay(1);
  }
}

void HighScoreScreen() {
  // The menu picture is still on view while the glyphs load.
  LoadGlyphs("top5.bbk");
  frame::DisplayOff();
  graphics::ShowPicture("gover.pcx");
  graphics::ShowPicture("terminal.pcx");
  for (int n = 1; n <= 5; ++n) {
    const settings::ScoreEntry& entry = settings::ScoreTable.Entries[n - 1];
    // A name changed without its check value leaves its row empty.
    if (formats::PassesNameCheck(entry)) DrawScoreRow(n, entry);
  }
  frame::DisplayOn();
  while (OpeningKey()) hw::Idle();
  WaitForKeyOrTimeout(kScoreTimeoutChecks);
}

}  // namespace menu

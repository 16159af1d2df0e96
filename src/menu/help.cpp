// The help screen (menu item 4).
#include "menu/help.h"

#include <span>

#include "bank/bank.h"
#include "formats/help_page.h"
#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/cpu.h"
#include "hardware/memory.h"
#include "input/input.h"
#include "menu/menu.h"
#include "menu/sprite.h"

namespace menu {

uint16_t HelpPage = 0;
uint16_t ShownPage = 0;
std::array<std::string, kHelpLineCount> HelpLines{};
size_t HelpLineCount = 0;
int16_t TextX = 0;
int16_t TextY = 0;
int16_t ColourOffset = 0;

namespace {

constexpr uint8_t kArrowColour = 255;

// Each arrow as rows of (first column, last column) from row 190 down.
struct ArrowRow {
  int16_t first;
  int16_t last;
};
constexpr std::array<ArrowRow, 5> kLeftArrow = {{{302, 302}, {301, 302}, {300, 304}, {301, 302}, {302, 302}}};
constexpr std::array<ArrowRow, 5> kRightArrow = {{{312, 312}, {312, 313}, {310, 314}, {312, 313}, {312, 312}}};
constexpr int16_t kArrowTop = 190;

void DrawArrow(const std::array<ArrowRow, 5>& arrow) {
  auto page = DrawPage();
  for (size_t r = 0; r < arrow.size(); ++r) {
    for (int16_t x = arrow[r].first; x <= arrow[r].last; ++x) {
      page[size_t(kArrowTop + int16_t(r)) * graphics::kScreenWidth + size_t(x)] = kArrowColour;
    }
  }
}

std::span<const uint8_t> FrameBytes(uint16_t frame) {
  if (frame == 0) return {};
  const uint8_t* block = hw::RealPointer(frame, 0);
  SpriteSize size = SizeOf(std::span<const uint8_t>(block, kSpriteHeader));
  return std::span<const uint8_t>(block, kSpriteHeader + size_t(size.width) * size.height);
}

std::string HelpPageName(uint16_t page) { return "help" + frame::IntToText(page) + ".ins"; }

// The eleven inputs of the page loop.
bool PreviousPageKey() {
  return input::ActionLeft || input::Keys[input::kKeyUp] || input::ActionUp || input::Keys[input::kKeyPageUp];
}
bool NextPageKey() {
  return input::ActionRight || input::Keys[input::kKeyDown] || input::ActionDown || input::Keys[input::kKeyPageDown];
}
bool CloseKey() { return input::ActionFire1 || input::ActionFire2 || input::Keys[input::kKeyEsc]; }
bool AnyHelpKey() { return CloseKey() || PreviousPageKey() || NextPageKey(); }

void DrawTextLine(std::string_view rest) {
  if (rest.empty()) {
    TextY = int16_t(TextY + 6);
    return;
  }
  TextX = 3;
  for (char ch : rest) {
    uint8_t c = uint8_t(ch);
    if (auto offset = ColourCode(c)) {
      ColourOffset = *offset;
      continue;
    }
    graphics::SelectDrawPage(0);
    graphics::SelectShowPage(0);
    uint16_t frame = graphics::FrameHandles[c];
    DrawFrame(frame, TextX, TextY);
    // A character the frames file has no frame for draws nothing and takes
    // one pixel, as a frame of width 0 would.
    TextX = int16_t(TextX + SizeOf(FrameBytes(frame)).width + 1);
  }
  TextY = int16_t(TextY + 12);
}

void DrawPicture(std::string_view rest) {
  auto column = [&](size_t first, size_t count) {
    return first < rest.size() ? rest.substr(first, count) : std::string_view();
  };
  // Positions are 16-bit: a negative number lands far off the screen.
  auto x = uint16_t(frame::TextToInt(column(0, 3)));
  auto y = uint16_t(frame::TextToInt(column(4, 3)));
  graphics::ShowPictureAt(x, y, column(8, 12));
}

void DrawHelpPage() {
  TextY = 30;
  ColourOffset = 0;
  graphics::FillBox(1, 20, 320, 198, 0);
  graphics::SelectDrawPage(0);
  graphics::SelectShowPage(0);
  bank::OpenBankEntry(HelpPageName(HelpPage));
  ReadHelpLines();
  bank::CloseBankEntry();
  // The frames and picture commands open entries of their own, so the page
  // is read whole before its first line is interpreted.
  for (size_t i = 0; i < HelpLineCount; ++i) InterpretHelpLine(HelpLines[i]);
}

}  // namespace

std::optional<uint8_t> ColourCode(uint8_t byte) { return formats::HelpColourOffset(byte); }

void ReadHelpLines() {
  HelpLineCount = 0;
  std::string line;
  while (!bank::BankEnd) {
    bank::ReadBankLine(line);
    if (!line.empty()) line.pop_back();
    if (line.size() > kHelpLineLength) line.resize(kHelpLineLength);
    // The table holds 30 lines; the DOS program stored the rest past its end.
    if (HelpLineCount < kHelpLineCount) HelpLines[HelpLineCount++] = line;
  }
}

void InterpretHelpLine(std::string_view line) {
  // An empty line has no command character and does nothing.
  if (line.empty()) return;
  std::string_view rest = line.substr(1);
  switch (line[0]) {
    case '-':
      DrawTextLine(rest);
      break;
    case '*':
      // The frames loaded so far are given back first.
      frame::ReleaseToMark();
      graphics::LoadFrames(rest);
      break;
    case '^':
      DrawPicture(rest);
      break;
    case '#':
      ColourOffset = int16_t(frame::TextToInt(rest));
      break;
    default:  // '!' comments and anything else
      break;
  }
}

void DrawFrame(uint16_t frame, int16_t x, int16_t y) {
  DrawSprite(DrawPage(), FrameBytes(frame), x, y, uint8_t(ColourOffset));
}

void ResetHelpState() {
  HelpPage = 0;
  ShownPage = 0;
  HelpLines.fill(std::string());
  HelpLineCount = 0;
  TextX = 0;
  TextY = 0;
  ColourOffset = 0;
}

void DrawLeftArrow() { DrawArrow(kLeftArrow); }
void DrawRightArrow() { DrawArrow(kRightArrow); }

void HelpScreen() {
  bank::CurrentBank = "order.-0";
  graphics::LoadFrames("char12.jft");
  graphics::SelectDrawPage(0);
  graphics::SelectShowPage(0);
  // No DisplayOff here: the picture and the pages are drawn while on view.
  graphics::ShowPicture("help.pcx");
  HelpPage = 1;
  ShownPage = 0;
  for (;;) {
    if (ShownPage != HelpPage) DrawHelpPage();
    if (HelpPage > 1) DrawLeftArrow();
    if (HelpPage < kHelpPages) DrawRightArrow();
    ShownPage = HelpPage;
    while (AnyHelpKey()) hw::Idle();
    while (!AnyHelpKey()) hw::Idle();
    if (HelpPage > 1 && PreviousPageKey()) --HelpPage;
    if (HelpPage < kHelpPages && NextPageKey()) ++HelpPage;
    if (CloseKey()) break;
  }
  bank::CurrentBank = "vorne.-0";
  frame::ReleaseToMark();
}

}  // namespace menu

// The main menu loop: a highlight bar that breathes through palette entries
// 96..111 once per displayed frame, blinking and lit picture colours written
// straight to the DAC, the seven items and the idle time-out.
#include <cstring>

#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/cpu.h"
#include "hardware/ports.h"
#include "hardware/vga.h"
#include "input/input.h"
#include "menu/help.h"
#include "menu/high_scores.h"
#include "menu/menu.h"

namespace menu {

uint8_t MenuItem;
uint16_t IdleCycles;
uint16_t FrameCount;
bool BlinkOn;
int32_t LitFrames;

namespace {

// The VGA DAC: the write index, then red, green, blue of each entry in turn.
using hw::kDacData;
using hw::kDacWriteIndex;

constexpr uint8_t kBarFirstColour = 96;
constexpr uint8_t kBarLastColour = 111;
constexpr uint8_t kBlinkEntry = 112;  // 112..114
constexpr uint8_t kLitEntry = 115;    // 115..117

// Frames a handled key keeps the lit colours on.
constexpr int32_t kLitSteps = 15;
// Breathing cycles without a handled key before the menu gives up.
constexpr uint16_t kIdleCycleLimit = 100;
// Sweep steps between two changes of the blinking colours.
constexpr uint16_t kBlinkPeriod = 30;

constexpr uint8_t kBlinkColours[9] = {47, 20, 0, 40, 8, 0, 18, 8, 0};
constexpr uint8_t kLitColours[9] = {52, 52, 63, 36, 44, 32, 24, 32, 24};

// Three entries from `first`, the start index written once and no wait for
// the retrace.
void WriteDacTriples(uint8_t first, const uint8_t* values, bool on) {
  hw::Out(kDacWriteIndex, first);
  for (int i = 0; i < 9; ++i) hw::Out(kDacData, on ? values[i] : 0);
}

void SetBlinkColours(bool on) { WriteDacTriples(kBlinkEntry, kBlinkColours, on); }
void SetLitColours(bool on) { WriteDacTriples(kLitEntry, kLitColours, on); }

void DrawBar(uint8_t colour) {
  graphics::FrameBox(115, uint16_t(15 * MenuItem + 41), 235, uint16_t(15 * MenuItem + 54), colour);
}
void EraseBar() { DrawBar(0); }

void LitStep() {
  if (LitFrames == 0)
    SetLitColours(false);
  else
    --LitFrames;
}

// Every test reads the tables afresh: the timer rewrites them 54 times a
// second, so two tests in one pass may see different states.
bool UpDown() { return input::Keys[input::kKeyUp] || input::ActionUp; }
bool DownDown() { return input::Keys[input::kKeyDown] || input::ActionDown; }
bool SelectDown() {
  return input::ActionFire1 || input::Keys[input::kKeyEnter] || input::Keys[input::kKeyCtrl] ||
         input::Keys[input::kKeySpace];
}
bool EscDown() { return input::Keys[input::kKeyEsc] != 0; }
bool AnyMenuKey() { return UpDown() || DownDown() || SelectDown(); }

enum class SweepEnd { Finished, Key };

// One sweep step per displayed frame. The DOS loop polls the retrace bit
// without first waiting for the retrace to end, so on a fast PC several steps
// could fall into one retrace; the machine's WaitVerticalRetrace returns at
// the next rise strictly after now, which keeps the intended one step a frame.
SweepEnd SweepStep(uint8_t colour) {
  ++FrameCount;
  if (FrameCount % kBlinkPeriod == 0) {
    BlinkOn = !BlinkOn;
    SetBlinkColours(BlinkOn);
  }
  hw::WaitVerticalRetrace();
  if (AnyMenuKey()) return SweepEnd::Key;
  if (EscDown()) {
    EraseBar();
    MenuItem = 6;
    return SweepEnd::Key;
  }
  DrawBar(colour);
  LitStep();
  return SweepEnd::Finished;
}

// One breathing cycle: up through the bar's colours, then down. A rising
// sweep cut short still runs the falling one, which so runs at least its
// first step.
void Breathe() {
  for (int c = kBarFirstColour; c <= kBarLastColour; ++c)
    if (SweepStep(uint8_t(c)) == SweepEnd::Key) break;
  for (int c = kBarLastColour; c >= kBarFirstColour; --c)
    if (SweepStep(uint8_t(c)) == SweepEnd::Key) break;
}

}  // namespace

void ResetState() {
  MenuItem = 0;
  IdleCycles = 0;
  FrameCount = 0;
  BlinkOn = false;
  LitFrames = 0;
  std::memset(SlotTable, 0, sizeof SlotTable);
  ResetHelpState();
  ResetScoreState();
}

void RedrawMenuPicture() {
  frame::DisplayOff();
  graphics::SelectDrawPage(0);
  graphics::SelectShowPage(0);
  graphics::ShowPicture("lumatix.pcx");
  graphics::SelectDrawPage(0);
  graphics::SelectShowPage(0);
  frame::DisplayOn();
}

void MainMenu() {
  MenuItem = 0;
  graphics::SelectDrawPage(0);
  for (;;) {
    IdleCycles = 0;
    LitStep();
    for (;;) {
      // A key still held from before (the one that made the last choice or
      // closed a screen) acts only once.
      while (AnyMenuKey() || EscDown()) hw::Idle();
      // Esc was up when the wait ended, so only a press since counts.
      if (EscDown()) {
        EraseBar();
        MenuItem = 6;
        break;
      }
      ++IdleCycles;
      Breathe();
      if (IdleCycles > kIdleCycleLimit) frame::LeaveProgram(frame::kExitIdle);
      // Esc alone ends the sweeps but is no menu key: the count goes on.
      if (AnyMenuKey()) break;
    }

    EraseBar();
    if (UpDown()) MenuItem = MenuItem == 0 ? 6 : uint8_t(MenuItem - 1);
    if (DownDown()) MenuItem = MenuItem == 6 ? 0 : uint8_t(MenuItem + 1);

    // What a screen loads is given back before the menu runs again.
    if (MenuItem == 4 && SelectDown()) {
      frame::ReleaseToMark();
      HelpScreen();
      RedrawMenuPicture();
    } else if (MenuItem == 3 && SelectDown()) {
      frame::ReleaseToMark();
      HighScoreScreen();
      frame::ReleaseToMark();
      RedrawMenuPicture();
    } else if (MenuItem == 5 && SelectDown()) {
      frame::ReleaseToMark();
      AdvertScreen();
      RedrawMenuPicture();
    } else if (MenuItem == 1 && SelectDown()) {
      SavedGamesScreen();
      RedrawMenuPicture();
    }

    SetLitColours(true);
    LitFrames = kLitSteps;
    if ((MenuItem == 0 || MenuItem == 2 || MenuItem == 6) && SelectDown()) frame::LeaveProgram(MenuItem);
  }
}

}  // namespace menu

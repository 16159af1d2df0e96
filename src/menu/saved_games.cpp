// The saved-games screen: the five slot files, a cursor over them, and the
// choice that hands a saved game's settings to the launcher.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/cpu.h"
#include "hardware/dos.h"
#include "input/input.h"
#include "menu/menu.h"
#include "music/sound.h"
#include "settings/settings.h"

namespace menu {

formats::SlotRecord SlotTable[kSlotCount];

namespace {

constexpr std::string_view kBlankName = "<blank>";
constexpr uint8_t kCursorColour = 255;
constexpr uint8_t kOpaque = 0;

// The name as stored: at most the field's 20 characters, whatever the length
// byte says, so nothing past the field is read as part of it.
std::string_view SlotName(const formats::SlotRecord& slot) {
  return {slot.Name, std::min<size_t>(slot.NameLength, sizeof slot.Name)};
}

void SetBlank(formats::SlotRecord& slot) {
  slot.NameLength = uint8_t(kBlankName.size());
  std::memcpy(slot.Name, kBlankName.data(), kBlankName.size());
}

bool IsEmpty(const formats::SlotRecord& slot) { return SlotName(slot) == kBlankName; }

// A slot whose file cannot be opened, or holds fewer than the record's 74
// bytes, is empty: choosing it could otherwise write a settings record made
// partly of an earlier slot's bytes. Its other bytes stay as they were.
void ReadSlot(int n, formats::SlotRecord& slot) {
  std::string name = "slot." + frame::IntToText(n);
  auto handle = hw::dos::Open(name, hw::dos::Access::Read);
  if (!handle) {
    hw::dos::TakeError();
    SetBlank(slot);
    return;
  }
  uint8_t bytes[sizeof(formats::SlotRecord)];
  uint16_t got = hw::dos::Read(*handle, bytes, sizeof bytes);
  hw::dos::Close(*handle);
  hw::dos::TakeError();
  if (got < sizeof bytes) {
    SetBlank(slot);
    return;
  }
  formats::ScrambleSlot(bytes);
  std::memcpy(&slot, bytes, sizeof bytes);
}

uint16_t RowY(int n) { return uint16_t(10 * n + 55); }

void DrawCursor(int n, uint8_t colour) {
  graphics::FrameBox(47, uint16_t(10 * n + 53), 275, uint16_t(10 * n + 63), colour);
}

bool UpDown() { return input::Keys[input::kKeyUp] || input::ActionUp; }
bool DownDown() { return input::Keys[input::kKeyDown] || input::ActionDown; }
bool ChosenDown() { return input::ActionFire1 || input::ActionFire2 || input::Keys[input::kKeyEnter]; }
bool EscDown() { return input::Keys[input::kKeyEsc] != 0; }
bool AnySlotKey() { return UpDown() || DownDown() || ChosenDown() || EscDown(); }

}  // namespace

void SavedGamesScreen() {
  for (int n = 1; n <= kSlotCount; ++n) ReadSlot(n, SlotTable[n - 1]);

  frame::DisplayOff();
  // Each picture clears the page and sets its palette; the second stays.
  graphics::ShowPicture("gover.pcx");
  graphics::ShowPicture("resume1.pcx");
  for (int n = 1; n <= kSlotCount; ++n) {
    const auto& slot = SlotTable[n - 1];
    if (IsEmpty(slot)) {
      graphics::DrawText(50, RowY(n), "  <blank>", kOpaque);
      continue;
    }
    graphics::DrawText(50, RowY(n), SlotName(slot), kOpaque);
    graphics::DrawText(250, RowY(n),
                       frame::IntToText(slot.Settings.ProgressMajor) + "." +
                           frame::IntToText(slot.Settings.ProgressMinor),
                       kOpaque);
  }
  frame::DisplayOn();

  int c = 1;
  for (;;) {
    DrawCursor(c, kCursorColour);
    while (AnySlotKey()) hw::Idle();
    while (!AnySlotKey()) hw::Idle();
    DrawCursor(c, 0);
    if (c > 1 && UpDown()) --c;
    if (c < kSlotCount && DownDown()) ++c;
    bool chosen = ChosenDown();
    if (chosen && IsEmpty(SlotTable[c - 1])) continue;
    if (!chosen && !EscDown()) continue;
    if (!chosen) return;

    music::StopMusic();
    graphics::FadeOut();
    std::memcpy(&settings::ConfigRecord, &SlotTable[c - 1].Settings, sizeof settings::ConfigRecord);
    settings::WriteSettingsFiles();
    frame::EndProgram(frame::kExitSavedGame);
  }
}

}  // namespace menu

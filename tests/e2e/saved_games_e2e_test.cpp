// The saved-games screen (menu item 1): the five slot files listed, the
// cursor, and a chosen game handed to the launcher with exit code 1.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "e2e/scenario.h"
#include "support/dataset.h"

namespace {

int RowY(int slot) { return 10 * slot + 55; }

// A saved game whose settings differ from the data set's in every byte the
// program reads and in bytes it does not.
formats::SlotRecord Slot(std::string_view name, uint8_t major, uint8_t minor, uint8_t salt) {
  formats::SlotRecord slot = test::SavedGame(name, major, minor);
  slot.Settings.SoundDevice = 3;
  for (size_t i = 0; i < sizeof slot.Settings.Unused21; ++i) slot.Settings.Unused21[i] = uint8_t(salt + i);
  slot.Settings.Unused50[2] = salt;
  return slot;
}

std::vector<uint8_t> SettingsBytes(const formats::SlotRecord& slot) {
  const auto* p = reinterpret_cast<const uint8_t*>(&slot.Settings);
  return {p, p + sizeof slot.Settings};
}

// Opens the screen from the menu: item 1.
void OpenSavedGames(test::Scenario& s) { s.WaitForMenu().Tap("Down").Tap("Enter").Wait(0.3); }

// Closes it with Esc and ends the program from the menu with item 0.
void CloseAndLeave(test::Scenario& s) { s.Tap("Esc").Tap("Up").Tap("Enter"); }

// Does the screen still show the five slots (row 1's area as first drawn)?
bool ScreenShowsSlots(const test::Scenario& s, const test::Shot& shot, const std::string& row1) {
  return s.ReadText(shot, 50, RowY(1), int(row1.size())) == row1;
}

TEST(SavedGamesE2e, WithoutSlotFilesEveryRowIsBlankAndNothingCanBeChosen) {
  test::Scenario s("no-slots");
  auto config = s.ReadFile("VORNE.CFG");
  auto scores = s.ReadFile("VORNE.TOP");
  OpenSavedGames(s);
  s.Shot("open", "saved-games-empty");
  // Enter and both fire keys choose nothing; Up on slot 1 stays; Space is
  // no key of this screen.
  s.Tap("Enter").Tap("LCtrl").Tap("LAlt").Tap("Up").Tap("Space").Shot("still");
  CloseAndLeave(s);
  auto run = s.Run(test::WithoutTrace());
  EXPECT_EQ(run.exit_code, 0) << run.err;

  for (const char* name : {"open", "still"}) {
    SCOPED_TRACE(name);
    auto shot = run.ShotNamed(name);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(s.ReadText(shot, 50, RowY(n), 9), "  <blank>") << n;
    EXPECT_TRUE(test::CursorOn(shot, 1));
    EXPECT_FALSE(test::CursorOn(shot, 2));
  }
  EXPECT_EQ(s.ReadFile("VORNE.CFG"), config);
  EXPECT_EQ(s.ReadFile("VORNE.TOP"), scores);
}

TEST(SavedGamesE2e, RowsShowNamesAndPositionsAndDamagedSlotsAreEmpty) {
  test::Scenario s;
  // Slot 1: a name length past the field's 20 characters.
  auto long_name = Slot("ABCDEFGHIJKLMNOPQRST", 1, 2, 10);
  long_name.NameLength = 30;
  s.WriteSlot(1, long_name);
  s.WriteSlot(2, Slot("GAMMA", 3, 12, 20));
  // Slot 3: a file one byte short of the record.
  std::vector<uint8_t> short_slot(73, 0x41);
  s.WriteFile("slot.3", short_slot);
  s.WriteSlot(4, Slot("", 7, 0, 40));  // an empty name
  s.WriteSlot(5, Slot("<blank>", 9, 9, 50));
  OpenSavedGames(s);
  s.Shot("open");
  // The cursor stops at slot 5; the empty slots 5 and 3 cannot be chosen.
  for (int i = 0; i < 6; ++i) s.Tap("Down");
  s.Shot("at5").Tap("Enter").Tap("Up").Tap("Up").Tap("Enter").Shot("at3");
  CloseAndLeave(s);
  auto run = s.Run(test::WithoutTrace());
  EXPECT_EQ(run.exit_code, 0) << run.err;

  auto shot = run.ShotNamed("open");
  auto background = s.Picture("RESUME1.PCX");
  auto picture_at = [&](int x, int y) { return background[size_t(y) * 320 + size_t(x)]; };
  // At most the field's 20 characters; the cells after them are the picture.
  EXPECT_EQ(s.ReadText(shot, 50, RowY(1), 20), "ABCDEFGHIJKLMNOPQRST");
  for (int x = 210; x < 250; ++x) EXPECT_EQ(shot.At(x, RowY(1) + 3), picture_at(x, RowY(1) + 3)) << x;
  EXPECT_EQ(s.ReadText(shot, 250, RowY(1), 3), "1.2");
  EXPECT_EQ(s.ReadText(shot, 50, RowY(2), 5), "GAMMA");
  EXPECT_EQ(s.ReadText(shot, 250, RowY(2), 4), "3.12");
  EXPECT_EQ(s.ReadText(shot, 50, RowY(3), 9), "  <blank>");
  // An empty name leaves the name column as the picture has it.
  for (int x = 50; x < 210; ++x) EXPECT_EQ(shot.At(x, RowY(4) + 3), picture_at(x, RowY(4) + 3)) << x;
  EXPECT_EQ(s.ReadText(shot, 250, RowY(4), 3), "7.0");
  EXPECT_EQ(s.ReadText(shot, 50, RowY(5), 9), "  <blank>");
  EXPECT_EQ(shot.At(250, RowY(5)), picture_at(250, RowY(5)));  // no position for it

  EXPECT_TRUE(test::CursorOn(run.ShotNamed("at5"), 5));
  auto at3 = run.ShotNamed("at3");
  EXPECT_TRUE(test::CursorOn(at3, 3));
  EXPECT_TRUE(ScreenShowsSlots(s, at3, "ABCDE"));
}

// The data set's own slot files, unscrambled: nothing for a missing file.
std::optional<formats::SlotRecord> StoredSlot(const test::Scenario& s, int n) {
  if (!std::filesystem::exists(s.dir() / ("slot." + std::to_string(n)))) return std::nullopt;
  auto bytes = s.ReadFile("slot." + std::to_string(n));
  formats::ScrambleSlot(bytes);
  formats::SlotRecord slot;
  if (bytes.size() < sizeof slot) return std::nullopt;
  std::memcpy(&slot, bytes.data(), sizeof slot);
  return slot;
}

TEST(SavedGamesE2e, TheDataSetsSavedGamesAreListedAndTheLastOneCanBeChosen) {
  struct Case {
    const char* variant;
    const char* story;
  } cases[] = {
      {"standard", "slots 1, 3 (an empty name) and 4 saved, 2 and 5 never"},
      {"short-slot", "slot.1 cut short: its row is blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    test::Scenario s(c.variant);
    auto scores = s.ReadFile("VORNE.TOP");
    std::optional<formats::SlotRecord> stored[5];
    int last = 0;
    for (int n = 1; n <= 5; ++n)
      if ((stored[n - 1] = StoredSlot(s, n))) last = n;
    ASSERT_GT(last, 1) << "the data set has no saved game after slot 1";
    OpenSavedGames(s);
    s.Shot("open", std::string(c.variant) == "standard" ? "saved-games" : "");
    for (int n = 1; n < last; ++n) s.Tap("Down");
    s.Shot("cursor").Tap("Enter");
    auto run = s.Run(test::WithoutTrace());
    EXPECT_EQ(run.exit_code, 1) << run.err;

    auto shot = run.ShotNamed("open");
    for (int n = 1; n <= 5; ++n) {
      SCOPED_TRACE(n);
      const auto& slot = stored[n - 1];
      if (!slot) {
        EXPECT_EQ(s.ReadText(shot, 50, RowY(n), 9), "  <blank>");
        continue;
      }
      std::string name(slot->Name, std::min<size_t>(slot->NameLength, sizeof slot->Name));
      if (!name.empty()) {
        EXPECT_EQ(s.ReadText(shot, 50, RowY(n), int(name.size())), name);
      }
      std::string position =
          std::to_string(slot->Settings.ProgressMajor) + "." + std::to_string(slot->Settings.ProgressMinor);
      EXPECT_EQ(s.ReadText(shot, 250, RowY(n), int(position.size())), position);
    }
    EXPECT_TRUE(test::CursorOn(run.ShotNamed("cursor"), last));
    // The new settings are the slot's bytes 21..73; the scores stay.
    EXPECT_EQ(s.ReadFile("VORNE.CFG"), SettingsBytes(*stored[last - 1]));
    EXPECT_EQ(s.ReadFile("VORNE.TOP"), scores);
  }
}

TEST(SavedGamesE2e, ChoosingAGameWritesItsSettingsAndEndsWith1) {
  struct Case {
    const char* story;
    std::vector<int> used;  // slots written with their own settings
    std::vector<const char*> keys;
    int chosen;
    bool without_settings_file = false;
  } cases[] = {
      {"Down and Enter together on slot 2 choose slot 3, written as a new VORNE.CFG", {3}, {}, 3, true},
      {"a slot with an empty name can be chosen", {1}, {"Enter"}, 1},
      {"the second fire key chooses too", {2, 5}, {"Down", "LAlt"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    test::Scenario s("no-slots");
    if (c.without_settings_file) s.RemoveFile("VORNE.CFG");
    auto scores = s.ReadFile("VORNE.TOP");
    std::vector<formats::SlotRecord> slots;
    for (int n = 1; n <= 5; ++n) slots.push_back(Slot(n == 1 ? "" : "SAVE" + std::to_string(n), uint8_t(n), 1, uint8_t(16 * n)));
    for (int n : c.used) s.WriteSlot(n, slots[size_t(n - 1)]);
    OpenSavedGames(s);
    if (c.keys.empty()) {
      s.Tap("Down").Press("Down").Press("Enter").Wait(0.1).Release("Down").Release("Enter");
    } else {
      for (const char* key : c.keys) s.Tap(key);
    }
    test::RunOptions options;
    options.end_shot = true;
    auto run = s.Run(options);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(s.ReadFile("VORNE.CFG"), SettingsBytes(slots[size_t(c.chosen - 1)]));
    EXPECT_EQ(s.ReadFile("VORNE.TOP"), scores);
    // The screen faded to black before the end.
    auto end = run.ShotNamed("end");
    EXPECT_EQ(end.dac, std::vector<uint8_t>(768, 0));
  }
}

}  // namespace

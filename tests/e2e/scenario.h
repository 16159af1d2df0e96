// End-to-end scenarios: the built vorne-menu run headless on a fresh copy of
// the data set, with an input script, and what it showed and did afterwards.
//
//   test::Scenario s;
//   s.WaitForMenu().Tap("Down").Tap("Enter").Shot("after");
//   auto run = s.Run();
//   EXPECT_EQ(run.exit_code, 2);
//
// Screens are read through the data set itself (its pictures and its font),
// so a scenario names what should be on the screen, not which bytes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/records.h"
#include "machine/vga_timing.h"
#include "support/dataset.h"
#include "support/support.h"

namespace test {

// The data directory every scenario starts from: the demo data set, with
// both banks, the settings, the score file and the saved games in slots 1,
// 3 (an empty name) and 4. Read it, never write to it.
const std::filesystem::path& ScenarioDataSet();

// One displayed frame of the 70.086 Hz mode, in ns.
inline constexpr uint64_t kFrameNs = machine::vga_timing::DotsToNs(machine::vga_timing::kDotsPerFrame);

// A .raw screenshot: 64000 palette indexes, then the DAC's 768 values.
struct Shot {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> dac;

  bool valid() const { return pixels.size() == 64000 && dac.size() == 768; }
  uint8_t At(int x, int y) const { return pixels[size_t(y) * 320 + size_t(x)]; }
  // The DAC's red, green, blue of one entry.
  std::vector<uint8_t> Colour(int entry) const { return {dac.begin() + entry * 3, dac.begin() + entry * 3 + 3}; }
};

struct TraceLine {
  uint64_t ns = 0;
  std::string kind;
  std::string fields;
};

// The page arrows in the bottom right corner, colour 255.
bool LeftArrowShown(const Shot& shot);
bool RightArrowShown(const Shot& shot);

// The bar of menu item `item` as drawn: its outline's top left pixel is one
// of the breathing colours 96..111.
bool BarShown(const Shot& shot, int item);
// The outline of item `item` erased to colour 0.
bool BarErased(const Shot& shot, int item);
// The menu item whose bar is drawn; -1 when none or more than one is.
int HighlightedItem(const Shot& shot);

// The saved-games cursor of slot n (1..5): its outline in colour 255.
bool CursorOn(const Shot& shot, int slot);

// One sprite of a frames file (the help pages' font) or of the score
// table's glyph file: width x height pixels, 0 transparent.
struct Sprite {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};
// The sprites of such a file, back to back; one cut short ends the list.
std::vector<Sprite> ParseSprites(const std::vector<uint8_t>& bytes);
// The sprite drawn with its top left at (x, y): each opaque pixel p is there
// as (p + offset) mod 256. False for a sprite with no opaque pixel on the
// screen, which shows nothing either way.
bool SpriteDrawn(const Shot& shot, const Sprite& sprite, int x, int y, int offset = 0);

struct ScenarioRun {
  int exit_code = -1;
  bool timed_out = false;  // the wall-clock timeout ended it (the test has failed)
  std::string out;  // the text screen at the end, when in text mode
  std::string err;
  std::filesystem::path dir;     // the DOS directory after the run
  std::filesystem::path output;  // shots and trace

  Shot ShotNamed(const std::string& name) const;
  // The sound card's output (RunOptions::wav); fails the test without it.
  Wav Sound() const;
  const std::vector<TraceLine>& Trace() const;
  // The times of the trace lines of `kind` whose fields are exactly `fields`.
  std::vector<uint64_t> Times(std::string_view kind, std::string_view fields) const;
  // The time of the last trace line: the end of the clean-up chain.
  uint64_t EndNs() const;

 private:
  mutable std::optional<std::vector<TraceLine>> trace_;
};

struct RunOptions {
  std::vector<std::string> host;                   // extra host options
  std::vector<std::string> program = {"-RUN"};     // the program's command line
  bool trace = true;
  bool end_shot = false;                           // ShotNamed("end"): the screen at the end
  bool wav = false;                                // ScenarioRun::Sound: the card's output
  // Run as an unprivileged user (uid and gid 65534) when the tests run as
  // root, whom file permissions do not bind; `unprivileged_files` are given
  // to that user first. Without root the program runs as the tests' user.
  bool unprivileged = false;
  std::vector<std::string> unprivileged_files;
  // Without end_shot: with VORNE_SCREENS_DIR set, the screen at the end as
  // that directory's PICTURE.png.
  std::string end_picture;
  double max_seconds = 600;
  int timeout_s = 120;  // wall clock
  // The file --input names instead of the scenario's script (a path, or a
  // name the host finds from working_dir), and the directory the program
  // is started in (default: the tests' own).
  std::string input;
  std::filesystem::path working_dir;
};
inline RunOptions WithoutTrace() {
  RunOptions options;
  options.trace = false;
  return options;
}

class Scenario {
 public:
  // A fresh copy of the data set, or of one of its variants (the names of
  // DemoDataSet in support/demo_data.h: "no-order", "no-slots", ...).
  explicit Scenario(std::string_view variant = "standard");
  // A fresh copy of `data`: MinimalDataSet(), changed where a case needs
  // it, or DataSet{} for an empty directory.
  explicit Scenario(const DataSet& data);

  const ScratchDir& dir() const { return dir_; }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const { dir_.Write(name, bytes); }
  void RemoveFile(const std::string& name) const;
  std::vector<uint8_t> ReadFile(const std::string& name) const { return dir_.Read(name); }

  // A saved game in slot n, scrambled as the game writes it.
  void WriteSlot(int n, const formats::SlotRecord& record) const;

  // The unpacked bytes of a bank entry of the data set ("VORNE.-0" or
  // "order.-0"; entry names in capitals); fails the test and gives nothing
  // when it is missing.
  std::vector<uint8_t> Entry(const std::string& bank, const std::string& name) const;
  // A whole-screen picture of the data set as ShowPicture draws it.
  std::vector<uint8_t> Picture(const std::string& name) const;
  // Whether the screen shows picture `name` of `bank` placed with its top
  // left at (x, y), as a help page places it, as far as it is on the screen.
  bool PictureShownAt(const Shot& shot, const std::string& bank, const std::string& name, int x, int y) const;
  // The text the 8x8 font shows in opaque cells from (x, y): one character a
  // cell, '?' for a cell that is no glyph of the font.
  std::string ReadText(const Shot& shot, int x, int y, int count) const;

  // The input script, from power-on.
  Scenario& Wait(double seconds);
  // Past the start-up's fades: the menu is breathing.
  Scenario& WaitForMenu() { return Wait(3); }
  Scenario& Tap(std::string_view key);     // press, 0.05 s, release, then 0.25 s
  Scenario& Press(std::string_view key);
  Scenario& Release(std::string_view key);
  Scenario& Line(std::string_view line);   // any script line; several, newline-separated
  // A screenshot now, read back with ScenarioRun::ShotNamed. With
  // VORNE_SCREENS_DIR set, a shot with a `picture` name is also written
  // there as PICTURE.png (scripts/update-screens uses that).
  Scenario& Shot(const std::string& name, const std::string& picture = "");

  ScenarioRun Run(const RunOptions& options = {}) const;
  // The input script as written so far (the file input.txt of the run).
  const std::string& script() const { return script_; }

 private:
  ScratchDir dir_;
  ScratchDir output_;
  std::string script_;
};

}  // namespace test

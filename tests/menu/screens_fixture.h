// A machine started as far as the menu: a data set in a scratch directory,
// the start-up steps the screens rely on (settings, graphics, mouse,
// keyboard, timer, glyph slots, mode 13h, the font, the menu picture) and
// the memory checkpoint. Input comes through the machine's keyboard from an
// input script whose times count from the checkpoint.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/memory.h"
#include "host/host.h"
#include "host/input_script.h"
#include "input/input.h"
#include "host/screenshot.h"
#include "machine/vga.h"
#include "menu/help.h"
#include "menu/high_scores.h"
#include "menu/menu.h"
#include "music/sound.h"
#include "settings/settings.h"
#include "support/dataset.h"
#include "support/support.h"

namespace screens_test {

constexpr uint64_t kMs = 1'000'000;
constexpr uint64_t kSecond = 1000 * kMs;

// Sprites back to back, the layout of frames and glyph files: each of
// width x height pixels, all `colour` (0: transparent).
struct SpriteShape {
  uint16_t width;
  uint16_t height;
  uint8_t colour;
};
inline std::vector<uint8_t> Sprites(const std::vector<SpriteShape>& shapes) {
  std::vector<uint8_t> out;
  for (const auto& s : shapes) {
    out.push_back(uint8_t(s.width));
    out.push_back(uint8_t(s.width >> 8));
    out.push_back(uint8_t(s.height));
    out.push_back(uint8_t(s.height >> 8));
    out.insert(out.end(), size_t(s.width) * s.height, s.colour);
  }
  return out;
}

inline std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// A displayed screen: 64000 palette indexes.
struct Shot {
  std::vector<uint8_t> pixels;
  uint64_t at_ns = 0;
  uint8_t at(int x, int y) const { return pixels[size_t(y) * 320 + size_t(x)]; }
};

class ScreensTest : public ::testing::Test {
 protected:
  // Installs `data`, starts the machine and runs the start-up up to the
  // memory checkpoint. The sound card is left alone: the screens never
  // touch it.
  void Start(machine::Options options = {}) {
    ended = false;
    shots.clear();
    data.Install(dir.path());
    if (options.time_limit_ns == machine::Options{}.time_limit_ns) options.time_limit_ns = 600 * kSecond;
    m = test::FreshMachine(dir.path(), {"-RUN"}, options);
    frame::ResetProgramVariables();
    settings::ReadSettingsFiles();
    input::ClearJoystick();
    bank::CurrentBank = "vorne.-0";
    graphics::InitGraphics();
    input::InstallMouse();
    input::InstallKeyboard();
    input::InstallTimer();
    menu::ClearGlyphTable();
    graphics::InitScreen();
    bank::CurrentBank = "VORNE.-0";
    graphics::LoadFont("font-d.fnt");
    graphics::ShowPicture("lumatix.pcx");
    frame::MenuMark = hw::HeapMark();
    mark_ns = m->now_ns();
    mark_free = hw::HeapTotalFree();
  }

  // Schedules an input script whose times count from the checkpoint. A
  // "shot NAME" keeps the displayed screen under NAME in `shots`; a NAME
  // ending in .png is also written as a picture into `png_dir` when set.
  void Script(const std::string& text) {
    // The script's shots name files; a bare name becomes a .raw one here and
    // is never written.
    std::string script;
    size_t from = 0;
    while (from < text.size()) {
      size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(from, end - from);
      if (line.rfind("shot ", 0) == 0 && !line.ends_with(".png") && !line.ends_with(".raw")) line += ".raw";
      script += line + "\n";
      from = end + 1;
    }
    auto parsed = host::ParseInputScript(script);
    ASSERT_FALSE(parsed.error) << parsed.error->line << ": " << parsed.error->message;
    for (auto& e : parsed.events) e.at_ns += mark_ns;
    host::ScheduleInputScript(*m, parsed.events, [this](const std::string& file) {
      auto frame = machine::DisplayFrame(*m);
      std::string name = file;
      if (name.ends_with(".raw")) name.resize(name.size() - 4);
      shots[name] = Shot{frame.indexes, m->now_ns() - mark_ns};
      if (name.ends_with(".png") && !png_dir.empty()) {
        std::string error;
        EXPECT_TRUE(host::WriteScreenshot(*m, png_dir / name, error)) << error;
      }
    });
  }

  // Runs `screen` as the menu would: the exit code it ends the program
  // with (after the clean-up chain), or -1 when it returns.
  template <typename F>
  int Run(F screen) {
    try {
      screen();
    } catch (const frame::ProgramEnd& end) {
      frame::ExitCode = end.code;
      frame::RunCleanupChain();
      ended = true;
      return frame::ExitCode;
    }
    returned_ns = m->now_ns() - mark_ns;
    return -1;
  }

  const Shot& ShotNamed(const std::string& name) {
    static const Shot kNone{std::vector<uint8_t>(64000, 0), 0};
    auto found = shots.find(name);
    EXPECT_NE(found, shots.end()) << "no shot " << name;
    return found == shots.end() ? kNone : found->second;
  }

  std::vector<std::string> TextScreen() const { return host::TextScreenLines(*m); }

  void TearDown() override {
    if (!m) return;
    if (!ended) frame::RunCleanupChain();
    EXPECT_EQ(m->EndCheck(), std::vector<std::string>{});
  }

  test::DataSet data = test::MinimalDataSet();
  test::ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
  uint64_t mark_ns = 0;
  uint32_t mark_free = 0;
  uint64_t returned_ns = 0;
  bool ended = false;
  std::map<std::string, Shot> shots;
  std::filesystem::path png_dir;  // empty: shots are kept, not written
};

}  // namespace screens_test

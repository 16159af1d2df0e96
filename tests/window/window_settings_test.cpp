// The window's kept settings: read line by line with a warning for each bad
// one, written back whole with every other line kept, never through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "host/window.h"
#include "host/window_settings.h"
#include "support/support.h"

namespace {

TEST(WindowSettings, EachLineIsReadOrSkippedWithAWarningNamingIt) {
  std::vector<std::string> warnings;
  host::WindowSettings s = host::ParseWindowSettings(
      "# kept by vorne-menu\n"
      "\n"
      "fullscreen = yes\n"
      "  scale=3  \r\n"
      "smooth = maybe\n"
      "sound = off\n"
      "volume = 11\n"
      "just words\n"
      "scale = 17\n"
      "shot = window\n"
      "smooth=no\n",
      "window.conf", warnings);
  EXPECT_EQ(s.fullscreen, true);
  EXPECT_EQ(s.scale, 3);  // line 9's 17 is skipped, line 4 stands
  EXPECT_EQ(s.smooth, false);
  EXPECT_EQ(s.sound, false);
  EXPECT_EQ(s.shot_as_shown, true);
  // Comparing the whole vector fixes the number, the order and the exact words of the warnings, so
  // a change of wording in the parser must be made here too.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "window.conf line 5: smooth takes yes or no, not 'maybe'; skipped",
                          "window.conf line 7: unknown key 'volume'; skipped",
                          "window.conf line 8: 'just words' is no key = value line; skipped",
                          "window.conf line 9: scale takes a number from 1 to 16 or fit, not '17'; skipped",
                      }));
}

// Only acceptance is checked here, by whether a warning came; the values read are discarded. A
// trailing comment is part of the value, which is why the last case is refused, and a leading zero
// is allowed.
TEST(WindowSettings, ValuesOfEveryKeyAndWhatTheyAreRefusedFor) {
  struct Case {
    const char* line;
    bool good;
  } cases[] = {
      {"scale = fit", true},  {"scale = 1", true},   {"scale = 16", true},     {"scale = 0", false},
      {"scale = 03", true},   {"scale = -1", false}, {"scale = 1.5", false},   {"scale = 999", false},
      {"scale =", false},     {"sound = on", true},  {"sound = yes", false},   {"fullscreen = no", true},
      {"fullscreen = Yes", false}, {"shot = screen", true}, {"shot = both", false}, {"= yes", false},
      {"smooth = yes # ok", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    host::ParseWindowSettings(c.line, "f", warnings);
    EXPECT_EQ(warnings.empty(), c.good) << c.line << ": " << testing::PrintToString(warnings);
  }
  // A value shown in a warning is cut short and printable.
  std::vector<std::string> warnings;
  // The value is 104 characters long, an escape sequence of four and then 100 letters, so a
  // warning that repeated it in full could not stay under the limit of 100 below.
  host::ParseWindowSettings("smooth = \x1b[2J" + std::string(100, 'x'), "f", warnings);
  // Must stop the test on failure, because the next checks index the first warning.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].find('\x1b'), std::string::npos);
  EXPECT_LT(warnings[0].size(), 100u);
}

// SetWindowSetting turns one text into another without touching a file. A missing key is added at
// the end, a replaced line loses its own indentation and spacing, and a last line without a
// newline gains one. A commented-out key does not count as the key.
TEST(WindowSettings, StoringAKeyKeepsEveryOtherLine) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "fullscreen = yes\n"},
      {"# mine\nscale = 2\n", "# mine\nscale = 2\nfullscreen = yes\n"},
      {"fullscreen = no\nscale = 2", "fullscreen = yes\nscale = 2\n"},
      // The last line of the key is the one that counts, so it is the one
      // replaced.
      {"fullscreen=no\n  fullscreen   = no\nsound = off\n", "fullscreen=no\nfullscreen = yes\nsound = off\n"},
      {"# fullscreen = no\n", "# fullscreen = no\nfullscreen = yes\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::SetWindowSetting(c.before, "fullscreen", "yes"), c.after) << c.before;
}

TEST(WindowSettings, TheFileIsWrittenWholeAndNeverThroughALink) {
  test::ScratchDir dir;
  std::string error;
  // The directory is made; then a key is changed in place.
  auto path = dir / "config" / "vorne-menu" / "window.conf";
  ASSERT_TRUE(host::StoreWindowSetting(path, "fullscreen", "yes", error)) << error;
  // The second store takes the other path: the file exists now, and its line must be replaced, not
  // joined by a second one. The byte-for-byte comparison below would show a leftover line.
  ASSERT_TRUE(host::StoreWindowSetting(path, "fullscreen", "no", error)) << error;
  EXPECT_EQ(dir.Read("config/vorne-menu/window.conf"), std::vector<uint8_t>({'f', 'u', 'l', 'l', 's', 'c', 'r', 'e',
                                                                              'e', 'n', ' ', '=', ' ', 'n', 'o', '\n'}));
  // A link of its name is refused; what it points to stays as it was.
  dir.Write("elsewhere", std::string("scale = 2\n"));
  // The name has to be free first, as create_symlink fails on an existing one.
  std::filesystem::remove(path);
  std::filesystem::create_symlink(dir / "elsewhere", path);
  EXPECT_FALSE(host::StoreWindowSetting(path, "fullscreen", "yes", error));
  EXPECT_EQ(dir.Read("elsewhere"), std::vector<uint8_t>({'s', 'c', 'a', 'l', 'e', ' ', '=', ' ', '2', '\n'}));
  // The link must also survive: replacing it with a regular file would leave the target untouched
  // and still be wrong.
  EXPECT_TRUE(std::filesystem::is_symlink(path));
}

TEST(WindowSettings, LoadedIntoTheOptionsTheCommandLineThenOverrides) {
  test::ScratchDir dir;
  // Copied into a string before setenv, which may invalidate the pointer getenv returned.
  std::string was = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  std::filesystem::create_directories(dir / "vorne-menu");
  dir.Write("vorne-menu/window.conf", std::string("fullscreen = yes\nscale = 4\nsmooth = yes\nsound = off\nbad\n"));
  host::HostOptions options;
  auto warnings = host::LoadWindowSettings(options);
  // The one warning is for the last line, "bad"; the four settings before it still apply.
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(options.fullscreen);
  EXPECT_EQ(options.scale, 4);
  EXPECT_TRUE(options.smooth);
  EXPECT_TRUE(options.no_audio);
  // Parsed into the same options object after the file was loaded. That order is what lets the
  // command line win, and each of the four switches reverses a value the file set.
  ASSERT_FALSE(host::ParseOptions({"--windowed", "--scale", "fit", "--no-smooth", "--sound"}, options));
  EXPECT_FALSE(options.fullscreen);
  // A scale of 0 stands for "fit".
  EXPECT_EQ(options.scale, 0);
  EXPECT_FALSE(options.smooth);
  EXPECT_FALSE(options.no_audio);
  // A file that is no file gives a warning, not a crash; none is silence.
  std::filesystem::remove(dir / "vorne-menu/window.conf");
  EXPECT_TRUE(host::LoadWindowSettings(options).empty());
  // A directory of that name exists but holds no settings, so unlike the missing file it must be
  // reported.
  std::filesystem::create_directory(dir / "vorne-menu/window.conf");
  EXPECT_EQ(host::LoadWindowSettings(options).size(), 1u);
  std::filesystem::remove(dir / "vorne-menu/window.conf");
  ASSERT_EQ(mkfifo((dir / "vorne-menu/window.conf").c_str(), 0600), 0);
  EXPECT_EQ(host::LoadWindowSettings(options).size(), 1u);  // at once, not waiting for a writer
  // Relative config homes are not taken: $HOME/.config is.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  // Needs HOME to be set, since the expected path is built from it.
  EXPECT_EQ(host::WindowSettingsPath(), std::filesystem::path(getenv("HOME")) / ".config/vorne-menu/window.conf");
  setenv("XDG_CONFIG_HOME", was.c_str(), 1);
}

// The wanted values are linear, sharp and the two prescale factors. One axis without a whole
// factor is enough for sharp scaling, and each factor is then rounded up: 960 / 320 is 3 and stays
// 3, 720 / 200 is 3.6 and becomes 4, 266 / 320 is below one and becomes 1. Smooth scaling leaves
// both factors at 1.
TEST(WindowPicture, SharpScalingWhereAPixelIsNoWholeBlock) {
  struct Case {
    int fw, fh, pw, ph;
    bool smooth;
    host::Scaling want;
  } cases[] = {
      {320, 200, 1600, 1200, false, {false, false, 1, 1}},  // 5 x 6: exact
      {320, 200, 960, 720, false, {false, true, 3, 4}},     // 3 x 3.6
      {320, 200, 320, 240, false, {false, true, 1, 2}},     // 1 x 1.2
      {720, 400, 720, 540, false, {false, true, 1, 2}},     // text mode
      {320, 200, 266, 200, false, {false, true, 1, 1}},     // smaller than one
      {320, 200, 960, 720, true, {true, false, 1, 1}},      // --smooth
  };
  for (const auto& c : cases) {
    auto s = host::ChooseScaling(c.fw, c.fh, c.pw, c.ph, c.smooth);
    EXPECT_EQ(std::tie(s.linear, s.sharp, s.prescale_x, s.prescale_y),
              std::tie(c.want.linear, c.want.sharp, c.want.prescale_x, c.want.prescale_y))
        << c.fw << "x" << c.fh << " to " << c.pw << "x" << c.ph;
  }
}

TEST(WindowIcon, IsTheProjectsIconsRectangles) {
  // Every rectangle of dist/vorne-menu.svg, in its order and colour.
  std::ifstream svg(std::filesystem::path(VORNE_SOURCE_DIR) / "dist" / "vorne-menu.svg");
  std::vector<host::IconRect> in_svg;
  std::string line;
  // Finds a value by plain text search. The leading space keeps "x" from matching the end of a
  // longer name, and the 3 added to the name's length covers that space, the equals sign and the
  // opening quote. A missing attribute gives an empty string, on which the conversions below throw
  // and fail the test.
  auto attribute = [](const std::string& l, const std::string& name) {
    size_t at = l.find(" " + name + "=\"");
    return at == std::string::npos ? std::string() : l.substr(at + name.size() + 3, l.find('"', at + name.size() + 3) - at - name.size() - 3);
  };
  // Reads one rectangle from a line, so the drawing must keep each rect element, with all five
  // attributes, on a line of its own.
  while (std::getline(svg, line)) {
    if (line.find("<rect") == std::string::npos) continue;
    // The fill loses its leading # and is read as hexadecimal: "#102030" becomes 0x102030.
    in_svg.push_back({std::stoi(attribute(line, "x")), std::stoi(attribute(line, "y")),
                      std::stoi(attribute(line, "width")), std::stoi(attribute(line, "height")),
                      uint32_t(std::stoul(attribute(line, "fill").substr(1), nullptr, 16))});
  }
  auto icon = host::IconRects();
  // Equal sizes are required before the loop, which uses one index for both lists.
  ASSERT_EQ(icon.size(), in_svg.size());
  for (size_t i = 0; i < icon.size(); ++i)
    EXPECT_EQ(std::tie(icon[i].x, icon[i].y, icon[i].w, icon[i].h, icon[i].rgb),
              std::tie(in_svg[i].x, in_svg[i].y, in_svg[i].w, in_svg[i].h, in_svg[i].rgb))
        << "rectangle " << i;
}

}  // namespace

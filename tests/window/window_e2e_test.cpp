// The built vorne-menu in a window of the virtual X server.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <fstream>
#include <map>

#include "support/dataset.h"
#include "support/demo_data.h"
#include "support/support.h"

namespace {

struct Png {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

Png ReadPng(const std::filesystem::path& path) {
  Png out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return Png{};
  out.width = int(image.width);
  out.height = int(image.height);
  return out;
}

uint8_t Eight(uint8_t six_bits) { return uint8_t((six_bits * 255 + 31) / 63); }

TEST(WindowEndToEnd, TheWindowShowsTheHeadlessScreenScaledPixelForPixel) {
  test::ScratchDir data;
  test::InstallDemoDataSet(data.path());
  test::ScratchDir out;
  // The same input in both hosts; the shot a little after the menu picture
  // has faded in.
  std::string script = "wait 2.5\ntap Down\nwait 1\nshot " + (out / "SHOT").string() + "\n";
  std::ofstream(out / "headless.txt") << script << "";
  {
    std::string text = script;
    text.replace(text.find("SHOT"), 4, "headless.raw");
    std::ofstream(out / "headless.txt") << text;
    text = script;
    text.replace(text.find("SHOT"), 4, "window.png");
    std::ofstream(out / "window.txt") << text;
  }
  // Both also save the screen at the end of the run, which must agree.
  auto headless = test::RunMenu({"--headless", "--dir", data.path().string(), "--max-seconds", "4", "--input",
                                 (out / "headless.txt").string(), "--screenshot", (out / "headless-end.raw").string(),
                                 "--", "-RUN"});
  ASSERT_EQ(headless.exit_code, 124) << headless.err;
  test::ScratchDir data2;
  test::InstallDemoDataSet(data2.path());
  // Five times 320 x 240: every screen pixel is a block of 5 x 6.
  auto window = test::RunMenu({"--dir", data2.path().string(), "--scale", "5", "--no-audio", "--max-seconds", "4",
                               "--input", (out / "window.txt").string(), "--screenshot",
                               (out / "window-end.raw").string(), "--", "-RUN"});
  ASSERT_EQ(window.exit_code, 124) << window.err;
  ASSERT_TRUE(out.Exists("window-end.raw")) << window.err;
  EXPECT_EQ(out.Read("window-end.raw"), out.Read("headless-end.raw"));

  std::vector<uint8_t> raw = out.Read("headless.raw");
  ASSERT_EQ(raw.size(), 64000u + 768u);
  Png png = ReadPng(out / "window.png");
  ASSERT_EQ(png.width, 1600);
  ASSERT_EQ(png.height, 1200);
  size_t differing = 0;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      uint8_t index = raw[size_t(y / 6) * 320 + size_t(x / 5)];
      for (int c = 0; c < 3; ++c)
        if (png.rgb[(size_t(y) * png.width + x) * 3 + c] != Eight(raw[64000 + index * 3 + c])) ++differing;
    }
  }
  EXPECT_EQ(differing, 0u);
  // The picture is not one flat colour: the comparison saw the menu picture.
  std::set<uint8_t> colours(raw.begin(), raw.begin() + 64000);
  EXPECT_GT(colours.size(), 16u);
}

TEST(WindowEndToEnd, WithoutADisplayOneLineNamesHeadlessAndTheExitIs64) {
  test::ScratchDir data;
  test::MinimalDataSet().Install(data.path());
  auto r = test::RunExecutable("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                                VORNE_MENU_PATH, "--dir", data.path().string(), "--", "-RUN"});
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  // The program never started: nothing was written.
  EXPECT_FALSE(data.Exists("VORNE.$$$"));
}

TEST(WindowEndToEnd, AWavFileIsRefusedBeforeTheWindowOpens) {
  // The window keeps none of the sound it plays: the run is refused rather
  // than ending as if the file had been written.
  test::ScratchDir data;
  test::InstallDemoDataSet(data.path());
  auto r = test::RunMenu({"--dir", data.path().string(), "--no-audio", "--max-seconds", "1", "--wav",
                          (data / "out.wav").string(), "--", "-RUN"});
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_NE(r.err.find("--wav needs --headless"), std::string::npos) << r.err;
  EXPECT_FALSE(data.Exists("out.wav"));
}

// A shell script run with the built vorne-menu as $1, a data set as $2 and
// `more` after them.
test::RunResult RunScript(const std::string& script, const std::filesystem::path& data,
                          std::vector<std::string> more = {}, int timeout_s = 60) {
  std::vector<std::string> args = {"-c", script, "sh", VORNE_MENU_PATH, data.string()};
  args.insert(args.end(), more.begin(), more.end());
  return test::RunExecutable("/bin/sh", args, timeout_s);
}

bool HaveProgram(const char* name) {
  return test::RunExecutable("/bin/sh", {"-c", std::string("command -v ") + name}, 10).exit_code == 0;
}

TEST(WindowEndToEnd, TapsTypedFasterThanAFrameReachTheMenu) {
  // xdotool types as a desktop does, through the X server: each key's press
  // and release come back to back, so the window takes both in one poll.
  // Once the menu is up (the window's own shot at 3 s of virtual time says
  // so, however slow the start-up was), Esc puts the bar on QUIT and Enter
  // chooses it; a tap lost leaves the menu running to its bound (124) or
  // chooses the first item.
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "no xdotool";
  test::ScratchDir data;
  test::InstallDemoDataSet(data.path());
  data.Write("ready.txt", "wait 3\nshot " + (data / "ready.png").string() + "\n");
  auto r = RunScript(R"(
    "$1" --dir "$2" --no-audio --scale 1 --max-seconds 20 --input "$2/ready.txt" -- -RUN & menu=$!
    window=$(xdotool search --sync --name '^vorne-menu$' | head -n 1)
    while [ ! -e "$2/ready.png" ]; do sleep 0.1; done
    xdotool windowfocus "$window"
    sleep 0.2
    xdotool keydown Escape keyup Escape
    sleep 0.5
    xdotool keydown Return keyup Return
    wait $menu)",
                     data.path());
  EXPECT_EQ(r.exit_code, 6) << r.err;
  EXPECT_TRUE(test::EndCheckLines(r.err).empty()) << r.err;
}

TEST(WindowEndToEnd, ALostDisplayEndsAsClosingTheWindowDoes) {
  // An X server of its own, stopped under the running menu: Xlib's own
  // handler would end the process with 1, which tells the launcher that a
  // saved game was chosen.
  test::ScratchDir data;
  test::InstallDemoDataSet(data.path());
  // Stopped once the window's own shot says the menu is running.
  data.Write("shot.txt", "wait 2.5\nshot " + (data / "up.png").string() + "\n");
  auto r = RunScript(R"(
    number=$(mktemp)
    Xvfb -displayfd 5 -nolisten tcp 5>"$number" 2>/dev/null & server=$!
    while [ ! -s "$number" ]; do sleep 0.05; done
    DISPLAY=:$(cat "$number") "$1" --dir "$2" --no-audio --scale 1 --input "$2/shot.txt" -- -RUN & menu=$!
    while [ ! -e "$2/up.png" ]; do sleep 0.1; done
    kill $server
    wait $menu
    code=$?
    rm -f "$number"
    exit $code)",
                     data.path());
  EXPECT_EQ(r.exit_code, 255) << r.err;
  EXPECT_NE(r.err.find("the connection to the display was lost"), std::string::npos) << r.err;
  EXPECT_TRUE(test::EndCheckLines(r.err).empty()) << r.err;
  // The clean-up ran: no unpacked entry is left behind.
  EXPECT_FALSE(data.Exists("VORNE.$$$"));
}

TEST(WindowEndToEnd, TheKeptSettingsAreReadAndTheCommandLineOverridesThem) {
  test::ScratchDir data;
  test::InstallDemoDataSet(data.path());
  test::ScratchDir config;
  std::filesystem::create_directories(config / "vorne-menu");
  config.Write("vorne-menu/window.conf", std::string("# mine\nscale = 2\nsound = off\nshot = sideways\n"));
  data.Write("shot.txt", "wait 2.5\nshot " + (data / "window.png").string() + "\n");
  const std::string run = R"(XDG_CONFIG_HOME="$3" "$1" --dir "$2" --max-seconds 3 --stats --input "$2/shot.txt" )";
  struct Case {
    const char* options;
    int width, height;
    const char* sound;
  } cases[] = {
      {"", 640, 480, "(no sound device)"},
      {"--scale 1 --sound", 320, 240, " ms ahead"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    auto r = RunScript(run + c.options + " -- -RUN", data.path(), {config.path().string()});
    EXPECT_EQ(r.exit_code, 124) << r.err;
    Png png = ReadPng(data / "window.png");
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_NE(r.err.find(c.sound), std::string::npos) << r.err;
    // The bad line is named; the others still count.
    EXPECT_NE(r.err.find("warning: " + (config / "vorne-menu/window.conf").string() +
                         " line 4: shot takes screen or window, not 'sideways'; skipped"),
              std::string::npos)
        << r.err;
  }
  // A headless run has no window: it reads nothing of it and says nothing.
  auto headless = RunScript(R"(XDG_CONFIG_HOME="$3" "$1" --headless --dir "$2" --max-seconds 1 -- -RUN)", data.path(),
                            {config.path().string()});
  EXPECT_EQ(headless.exit_code, 124);
  EXPECT_EQ(headless.err.find("warning"), std::string::npos) << headless.err;
}

TEST(WindowEndToEnd, FullScreenShowsTheWholePictureCentredWithOrWithoutAWindowManager) {
  // On an X server of its own, 1920 x 1280, bare or with openbox: what the
  // server's screen shows (import reads the root window), not what SDL
  // believes it drew, is the picture whole and centred, 1600 x 1200. On the
  // bare server it used to be a cropped, off-centre part. With the window
  // manager the desktop's full screen is used (the window's state says so),
  // not the host's own screen-sized window.
  if (!HaveProgram("import") || !HaveProgram("xprop") || !HaveProgram("xdotool"))
    GTEST_SKIP() << "no ImageMagick import, xprop or xdotool";
  for (const char* wm : {"", "openbox"}) {
    SCOPED_TRACE(*wm ? wm : "no window manager");
    if (*wm && !HaveProgram(wm)) {
      ADD_FAILURE() << "no " << wm << " (scripts/install-deps installs it)";
      continue;
    }
    test::ScratchDir data;
    test::InstallDemoDataSet(data.path());
    data.Write("shot.txt", "wait 2.5\nshot " + (data / "window.png").string() + "\n");
    auto r = RunScript(R"sh(
      number=$(mktemp)
      Xvfb -displayfd 5 -nolisten tcp -screen 0 1920x1280x24 5>"$number" 2>/dev/null & server=$!
      while [ ! -s "$number" ]; do sleep 0.05; done
      export DISPLAY=:$(cat "$number")
      if [ -n "$3" ]; then
        "$3" >/dev/null 2>&1 & wm=$!
        # Claimed the screen, then a moment to settle: a window mapped while
        # it starts may never be shown (and SDL waits for that for ever).
        until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.1; done
        sleep 1
      fi
      "$1" --dir "$2" --no-audio --fullscreen --max-seconds 4 --input "$2/shot.txt" -- -RUN & menu=$!
      while [ ! -e "$2/window.png" ]; do sleep 0.1; done
      import -window root "$2/root.png"
      xprop -id "$(xdotool search --name '^vorne-menu$' | head -n 1)" _NET_WM_STATE
      wait $menu; code=$?
      [ -n "$3" ] && kill $wm
      kill $server; rm -f "$number"
      exit $code)sh",
                       data.path(), {wm});
    EXPECT_EQ(r.exit_code, 124) << r.err;
    if (*wm) {
      EXPECT_NE(r.out.find("_NET_WM_STATE_FULLSCREEN"), std::string::npos) << r.out;
    }
    Png window = ReadPng(data / "window.png");
    Png root = ReadPng(data / "root.png");
    ASSERT_EQ(root.width, 1920);
    ASSERT_EQ(root.height, 1280);
    ASSERT_EQ(window.width, 1920) << r.err;
    ASSERT_EQ(window.height, 1280);
    // What the window drew is what the screen shows (but for the menu's
    // breathing bar: the root is read a moment later).
    size_t differing = 0;
    for (size_t i = 0; i < root.rgb.size(); ++i) differing += root.rgb[i] != window.rgb[i];
    EXPECT_LT(differing, root.rgb.size() / 100);
    auto black_column = [&](int x) {
      for (int y = 0; y < root.height; ++y)
        for (int c = 0; c < 3; ++c)
          if (root.rgb[(size_t(y) * root.width + x) * 3 + c] != 0) return false;
      return true;
    };
    // Black bars of 160 each side; the picture reaches both edges of its
    // 1600 columns.
    EXPECT_TRUE(black_column(159));
    EXPECT_TRUE(black_column(1760));
    EXPECT_FALSE(black_column(160));
    EXPECT_FALSE(black_column(1759));
  }
}

TEST(WindowEndToEnd, TheWindowHasTheProjectsIcon) {
  if (!HaveProgram("xprop") || !HaveProgram("xdotool")) GTEST_SKIP() << "no xprop or xdotool";
  test::ScratchDir data;
  test::InstallDemoDataSet(data.path());
  auto r = RunScript(R"(
    "$1" --dir "$2" --no-audio --scale 1 --max-seconds 3 -- -RUN >/dev/null 2>&1 & menu=$!
    window=$(xdotool search --sync --name '^vorne-menu$' | head -n 1)
    xprop -id "$window" _NET_WM_ICON | head -c 40
    wait $menu)",
                     data.path());
  EXPECT_EQ(r.exit_code, 124) << r.err;
  EXPECT_TRUE(r.out.find("Icon (64 x 64)") != std::string::npos || r.out.find("= 64, 64") != std::string::npos)
      << r.out;
}

TEST(WindowEndToEnd, AtThreeTimesEveryRowOfTheScreenIsAsHighAsTheNext) {
  // 320 x 200 in 960 x 720: each row 3.6 window rows. Nearest scaling drew
  // rows of 3 and 4; sharp scaling draws every row as 2 or 3 rows of its
  // own colour with blended rows between (plain filtering blurs them all).
  test::ScratchDir data;
  test::InstallDemoDataSet(data.path());
  test::ScratchDir out;
  std::string script = "wait 2.5\nshot " + (out / "SHOT").string() + "\n";
  std::string text = script;
  text.replace(text.find("SHOT"), 4, "headless.raw");
  out.Write("headless.txt", text);
  text = script;
  text.replace(text.find("SHOT"), 4, "window.png");
  out.Write("window.txt", text);
  auto headless = test::RunMenu({"--headless", "--dir", data.path().string(), "--max-seconds", "3", "--input",
                                 (out / "headless.txt").string(), "--", "-RUN"});
  ASSERT_EQ(headless.exit_code, 124) << headless.err;
  test::ScratchDir data2;
  test::InstallDemoDataSet(data2.path());
  auto window = test::RunMenu({"--dir", data2.path().string(), "--scale", "3", "--no-audio", "--max-seconds", "3",
                               "--input", (out / "window.txt").string(), "--", "-RUN"});
  ASSERT_EQ(window.exit_code, 124) << window.err;
  std::vector<uint8_t> raw = out.Read("headless.raw");
  ASSERT_EQ(raw.size(), 64000u + 768u);
  Png png = ReadPng(out / "window.png");
  ASSERT_EQ(png.width, 960);
  ASSERT_EQ(png.height, 720);
  auto colour = [&](int x, int y) {  // of the screen, as 8-bit RGB
    uint8_t index = raw[size_t(y) * 320 + size_t(x)];
    return std::array<int, 3>{Eight(raw[64000 + index * 3]), Eight(raw[64000 + index * 3 + 1]),
                              Eight(raw[64000 + index * 3 + 2])};
  };
  auto is = [&](int wx, int wy, std::array<int, 3> c) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(png.rgb[(size_t(wy) * png.width + wx) * 3 + k] - c[k]) > 1) return false;
    return true;
  };
  std::map<int, int> runs;  // rows of its own colour -> how many screen rows had that many
  for (int x : {40, 100, 160, 220, 280}) {
    int wx = x * 3 + 1;
    for (int y = 1; y < 199; ++y) {
      auto c = colour(x, y);
      if (c == colour(x, y - 1) || c == colour(x, y + 1)) continue;
      int own = 0;
      for (int wy = y * 36 / 10; wy < std::min(720, (y + 1) * 36 / 10 + 1); ++wy) own += is(wx, wy, c);
      ++runs[own];
    }
  }
  ASSERT_GT(runs.size(), 0u);
  int rows = 0;
  for (auto [own, count] : runs) rows += count;
  EXPECT_GE(rows, 20) << "too few lone rows to tell";
  EXPECT_EQ(runs[2] + runs[3], rows) << testing::PrintToString(runs);
}

TEST(WindowEndToEnd, AFatalStopShowsItsTextThenPrintsItWithTheProgramsCode) {
  // No banks: the program stops at its first load. No key comes, so the
  // text stays ten seconds.
  test::ScratchDir data;
  auto r = test::RunMenu({"--dir", data.path().string(), "--no-audio", "--", "-RUN"}, 60);
  EXPECT_EQ(r.exit_code, 255) << r.err;
  EXPECT_NE(r.out.find("VORNE.-0"), std::string::npos) << r.out;
}

}  // namespace

// The built vorne-menu in a window of the virtual X server.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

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

// A shell script run with the built vorne-menu as $1 and a data set as $2.
test::RunResult RunScript(const std::string& script, const std::filesystem::path& data, int timeout_s = 60) {
  return test::RunExecutable("/bin/sh", {"-c", script, "sh", VORNE_MENU_PATH, data.string()}, timeout_s);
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
  auto r = RunScript(R"(
    number=$(mktemp)
    Xvfb -displayfd 5 -nolisten tcp 5>"$number" 2>/dev/null & server=$!
    while [ ! -s "$number" ]; do sleep 0.05; done
    DISPLAY=:$(cat "$number") "$1" --dir "$2" --no-audio --scale 1 -- -RUN & menu=$!
    sleep 3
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

TEST(WindowEndToEnd, AFatalStopShowsItsTextThenPrintsItWithTheProgramsCode) {
  // No banks: the program stops at its first load. No key comes, so the
  // text stays ten seconds.
  test::ScratchDir data;
  auto r = test::RunMenu({"--dir", data.path().string(), "--no-audio", "--", "-RUN"}, 60);
  EXPECT_EQ(r.exit_code, 255) << r.err;
  EXPECT_NE(r.out.find("VORNE.-0"), std::string::npos) << r.out;
}

}  // namespace

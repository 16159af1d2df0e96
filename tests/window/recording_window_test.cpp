// Recordings of window sessions: keys typed through the X server as a
// player's, recorded, replayed headless and in the window to the same end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/demo_data.h"
#include "support/support.h"

namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The recording's last lines: how the run ended (exit code, sound, screen,
// end check).
std::string EndLines(const std::string& recording) {
  size_t at = recording.find("# exit code: ");
  return at == std::string::npos ? "" : recording.substr(at);
}

test::RunResult Shell(const std::string& script, std::vector<std::string> more, int timeout_s = 90) {
  std::vector<std::string> args = {"-c", script, "sh", VORNE_MENU_PATH};
  args.insert(args.end(), more.begin(), more.end());
  return test::RunExecutable("/bin/sh", args, timeout_s);
}

bool HaveXdotool() { return test::RunExecutable("/bin/sh", {"-c", "command -v xdotool"}, 10).exit_code == 0; }

test::RunResult Headless(const test::ScratchDir& data, std::vector<std::string> args) {
  std::vector<std::string> all = {"--headless", "--dir", data.path().string(), "--max-seconds", "60"};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--", "-RUN"});
  return test::RunMenu(all);
}

TEST(WindowRecording, APlayersSessionReplaysHeadlessAndInTheWindowToTheSameEnd) {
  if (!HaveXdotool()) GTEST_SKIP() << "no xdotool";
  test::ScratchDir data;
  test::InstallDemoDataSet(data.path());
  test::ScratchDir out;
  // Once the menu is up (the window's own shot at 3 s says so), Down is held
  // long enough for the desktop's key repeat, then Esc and Enter choose QUIT.
  out.Write("ready.txt", "wait 3\nshot " + (out / "ready.png").string() + "\n");
  auto session = Shell(R"(
    "$1" --dir "$2" --no-audio --scale 1 --max-seconds 30 --input "$3/ready.txt" --record "$3/rec.txt" \
      --screenshot "$3/window-end.png" -- -RUN & menu=$!
    window=$(xdotool search --sync --name '^vorne-menu$' | head -n 1)
    while [ ! -e "$3/ready.png" ]; do sleep 0.1; done
    xdotool windowfocus "$window"
    sleep 0.2
    xdotool keydown Down
    sleep 1
    xdotool keyup Down
    sleep 0.3
    xdotool keydown Escape keyup Escape
    sleep 0.5
    xdotool keydown Return keyup Return
    wait $menu)",
                       {data.path().string(), out.path().string()});
  ASSERT_EQ(session.exit_code, 6) << session.err;
  std::string recording = Text(out.Read("rec.txt"));
  EXPECT_EQ(recording.rfind("# vorne-menu recording\n", 0), 0u) << recording;
  // The window's typematic off and its own repeats as raw bytes.
  EXPECT_NE(recording.find("\nrepeat off\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("\nbytes 0xE0 0x50\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("\npress ESC\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("# exit code: 6\n"), std::string::npos) << recording;

  // Headless on the data set as the session started: the same exit code and
  // end screen, the sound's digest as the window's, and the WAV of it.
  test::ScratchDir fresh;
  test::InstallDemoDataSet(fresh.path());
  auto replay = Headless(fresh, {"--replay", (out / "rec.txt").string(), "--wav", (out / "replay.wav").string(),
                                 "--screenshot", (out / "headless-end.png").string(), "--record",
                                 (out / "headless.txt").string()});
  EXPECT_EQ(replay.exit_code, 6) << replay.err;
  EXPECT_NE(replay.err.find("the replay matched its recording"), std::string::npos) << replay.err;
  EXPECT_EQ(replay.err.find("warning"), std::string::npos) << replay.err;
  EXPECT_EQ(out.Read("headless-end.png"), out.Read("window-end.png"));
  EXPECT_EQ(EndLines(Text(out.Read("headless.txt"))), EndLines(recording));
  EXPECT_GT(out.Read("replay.wav").size(), 44u + 8000u);

  // Watched in the window, in real time, untouched: the same end.
  test::ScratchDir again;
  test::InstallDemoDataSet(again.path());
  auto watched = test::RunMenu({"--dir", again.path().string(), "--no-audio", "--scale", "1", "--max-seconds", "30",
                                "--replay", (out / "rec.txt").string(), "--record", (out / "watched.txt").string(),
                                "--screenshot", (out / "watched-end.png").string(), "--", "-RUN"},
                               90);
  EXPECT_EQ(watched.exit_code, 6) << watched.err;
  EXPECT_EQ(watched.err.find("the replay stops"), std::string::npos) << watched.err;
  EXPECT_EQ(out.Read("watched-end.png"), out.Read("window-end.png"));
  EXPECT_EQ(EndLines(Text(out.Read("watched.txt"))), EndLines(recording));
}

TEST(WindowRecording, APlayersKeyStopsAReplayAndTakesOver) {
  if (!HaveXdotool()) GTEST_SKIP() << "no xdotool";
  test::ScratchDir data;
  test::InstallDemoDataSet(data.path());
  test::ScratchDir out;
  // A recording that picks item 2 at 30.6 s, with a shot put in at its
  // start to say the window has begun (a shot changes nothing of the run).
  out.Write("pick.txt", std::string("wait 4\ntap Down\nwait 0.5\ntap Down\nwait 26\ntap Enter\n"));
  auto made = Headless(data, {"--input", (out / "pick.txt").string(), "--record", (out / "pick-rec.txt").string()});
  ASSERT_EQ(made.exit_code, 2) << made.err;
  std::string recording = Text(out.Read("pick-rec.txt"));
  size_t events = recording.find("\nwait ");
  ASSERT_NE(events, std::string::npos);
  recording.insert(events + 1, "shot " + (out / "start.png").string() + "\n");
  out.Write("rec.txt", recording);

  test::ScratchDir window_data;
  test::InstallDemoDataSet(window_data.path());
  // The player comes in some 6 s after the start, once the replay's Downs
  // have moved the bar: Esc and Enter choose QUIT, not item 2.
  auto session = Shell(R"(
    "$1" --dir "$2" --no-audio --scale 1 --max-seconds 40 --replay "$3/rec.txt" --record "$3/taken.txt" -- -RUN & menu=$!
    window=$(xdotool search --sync --name '^vorne-menu$' | head -n 1)
    while [ ! -e "$3/start.png" ]; do sleep 0.1; done
    sleep 6
    xdotool windowfocus "$window"
    sleep 0.2
    xdotool keydown Escape keyup Escape
    sleep 0.5
    xdotool keydown Return keyup Return
    wait $menu)",
                       {window_data.path().string(), out.path().string()});
  EXPECT_EQ(session.exit_code, 6) << session.err;
  EXPECT_NE(session.err.find("vorne-menu: the replay stops at "), std::string::npos) << session.err;
  // The taken-over session is a recording of its own: the replayed keys and
  // the player's, replayed headless to the same end.
  std::string taken = Text(out.Read("taken.txt"));
  EXPECT_NE(taken.find("\npress ESC\n"), std::string::npos) << taken;
  EXPECT_NE(taken.find("\npress DOWN\n"), std::string::npos) << taken;
  test::ScratchDir fresh;
  test::InstallDemoDataSet(fresh.path());
  auto replay = Headless(fresh, {"--replay", (out / "taken.txt").string()});
  EXPECT_EQ(replay.exit_code, 6) << replay.err;
  EXPECT_NE(replay.err.find("the replay matched its recording"), std::string::npos) << replay.err;
}

}  // namespace

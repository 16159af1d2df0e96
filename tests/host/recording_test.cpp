// Recordings: what the recorder writes reads back as the same events at the
// same times, and a headless replay of a recorded run is the same run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/input_script.h"
#include "host/recording.h"
#include "machine/host_side.h"
#include "machine/machine.h"
#include "support/demo_data.h"
#include "support/support.h"

namespace {

using host::ScriptEvent;
using Kind = ScriptEvent::Kind;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Recording, EveryEventTheHostSideTakesReadsBackAtItsExactTime) {
  test::ScratchDir dir;
  machine::Options options;
  options.joystick = true;
  auto m = test::FreshMachine(dir.path(), {"-RUN"}, options);
  host::RunRecorder recorder(host::FactsOf(m->options()), true);
  m->host_watch = &recorder;
  uint64_t t = 0;
  std::vector<ScriptEvent> expected;
  auto at = [&](uint64_t ns) {
    t = ns;
    m->scheduler.AdvanceTo(ns);
  };
  auto expect = [&](Kind kind, ScriptEvent e = {}) {
    e.kind = kind;
    e.at_ns = t;
    expected.push_back(e);
  };
  // Every key code, plain and extended: a name where the script has one,
  // the code where not, the same key either way.
  for (int make = 1; make <= 0x7F; ++make) {
    for (bool extended : {false, true}) {
      at(t + 1'000'000'007);
      m->host().PressKey(uint8_t(make), extended);
      expect(Kind::Press, {.key = {uint8_t(make), extended}});
      m->host().ReleaseKey(uint8_t(make), extended);
      expect(Kind::Release, {.key = {uint8_t(make), extended}});
    }
  }
  at(t + 1);  // one nanosecond on
  m->host().SetKeyRepeat(false);
  expect(Kind::KeyRepeat, {.down = false});
  m->host().SendKeyBytes({0xE0, 0x48});
  expect(Kind::KeyBytes, {.bytes = {0xE0, 0x48}});
  const std::vector<uint8_t> many = {0x00, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8};  // more than a line takes
  m->host().SendKeyBytes(std::span<const uint8_t>(many));
  expect(Kind::KeyBytes, {.bytes = {many.begin(), many.begin() + 8}});
  expect(Kind::KeyBytes, {.bytes = {many.begin() + 8, many.end()}});
  at(t + 999'999'999);
  m->host().SetKeyRepeat(true);
  expect(Kind::KeyRepeat, {.down = true});
  m->host().MoveStick(-1000, 125);
  expect(Kind::Joy, {.x = -1000, .y = 125});
  m->host().MoveStick(1000, -7);
  expect(Kind::Joy, {.x = 1000, .y = -7});
  m->host().SetStickButton(2, true);
  expect(Kind::Button, {.button = 2, .down = true});
  m->host().SetStickAttached(false);
  expect(Kind::JoyPlug, {.down = false});
  m->host().SetStickAttached(true);
  expect(Kind::JoyPlug, {.down = true});
  at(t + 50'000'000);
  m->host().MoveMouse(319, 0);
  expect(Kind::Mouse, {.x = 319, .y = 0});
  m->host().SetMouseButton(1, true);
  expect(Kind::MouseButton, {.button = 1, .down = true});
  m->host().SetMouseButton(1, false);
  expect(Kind::MouseButton, {.button = 1, .down = false});
  recorder.Closed(*m);
  expect(Kind::Close);

  std::vector<std::string> report = {"end-check: the keyboard vector is not restored", "vorne-menu: other"};
  host::RunEnd end = recorder.End(*m, 3, report);
  EXPECT_EQ(end.end_check, std::vector<std::string>{"the keyboard vector is not restored"});
  std::string text = recorder.Text(end);
  auto parsed = host::ParseInputScript(text);
  ASSERT_FALSE(parsed.error) << parsed.error->line << ": " << parsed.error->message;
  ASSERT_EQ(parsed.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const ScriptEvent& got = parsed.events[i];
    const ScriptEvent& want = expected[i];
    EXPECT_EQ(got.at_ns, want.at_ns);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.button, want.button);
    EXPECT_EQ(got.down, want.down);
    EXPECT_EQ(got.bytes, want.bytes);
  }
  // The comments read back: the header as the run's facts, the end as it was.
  auto notes = host::ReadRecordingNotes(std::string_view(text));
  ASSERT_TRUE(notes.facts);
  ASSERT_TRUE(notes.end);
  EXPECT_EQ(*notes.end, end);
  EXPECT_TRUE(host::CompareFacts(notes, host::FactsOf(m->options()), host::kMaxScriptNs).empty());
  EXPECT_NE(text.find("press UP\n"), std::string::npos);
  EXPECT_NE(text.find("press KP8\n"), std::string::npos);
  EXPECT_NE(text.find("press 0xE001\n"), std::string::npos);
}

TEST(Recording, AReplayNamesTheOptionForEveryFactThatDiffers) {
  host::RunFacts recorded{.version = "1.0",
                          .heap_kb = 576,
                          .sound_card = true,
                          .sb_port = 0x220,
                          .sb_irq = 7,
                          .joystick = false,
                          .mouse = true,
                          .arguments = "-RUN",
                          .data_set = "0123456789abcdef"};
  host::RecordingNotes notes{.facts = recorded, .end = host::RunEnd{.at_ns = 90'500'000'000}};
  struct Case {
    const char* what;
    void (*change)(host::RunFacts&);
    const char* warning;
  };
  const Case cases[] = {
      {"version", [](host::RunFacts& f) { f.version = "1.1"; }, "made by vorne-menu 1.0, this is 1.1"},
      {"data", [](host::RunFacts& f) { f.data_set = "fedcba9876543210"; }, "another data set"},
      {"heap", [](host::RunFacts& f) { f.heap_kb = 300; }, "give --heap-kb 576"},
      {"no card", [](host::RunFacts& f) { f.sound_card = false; }, "give --sb-port 220 --sb-irq 7 without --no-sb"},
      {"port", [](host::RunFacts& f) { f.sb_port = 0xFFF0; }, "at FFF0h, IRQ 7: give --sb-port 220 --sb-irq 7"},
      {"irq", [](host::RunFacts& f) { f.sb_irq = 5; }, "give --sb-port 220 --sb-irq 7"},
      {"joystick", [](host::RunFacts& f) { f.joystick = true; }, "leave out --joystick"},
      {"mouse", [](host::RunFacts& f) { f.mouse = false; }, "leave out --no-mouse"},
      {"arguments", [](host::RunFacts& f) { f.arguments = ""; }, "ran the program as '-RUN', this run as ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::RunFacts here = recorded;
    c.change(here);
    auto warnings = host::CompareFacts(notes, here, host::kMaxScriptNs);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
  }
  // The other way round: what the recording had and this run lacks.
  host::RunFacts bare = recorded;
  bare.sound_card = false;
  bare.joystick = true;
  bare.mouse = false;
  host::RecordingNotes bare_notes{.facts = bare};
  auto warnings = host::CompareFacts(bare_notes, recorded, host::kMaxScriptNs);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("give --no-sb"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("give --joystick"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find("give --no-mouse"), std::string::npos) << warnings[2];
  // A recording longer than the run's bound asks for a longer one.
  warnings = host::CompareFacts(notes, recorded, 3600ull * 1'000'000'000 / 60);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("give --max-seconds 91"), std::string::npos) << warnings[0];
  // One stopped by its bound wants the same bound, neither more nor less.
  host::RecordingNotes bounded{.facts = recorded, .end = host::RunEnd{.at_ns = 20'500'000'000, .exit_code = 124}};
  EXPECT_TRUE(host::CompareFacts(bounded, recorded, 20'500'000'000).empty());
  for (uint64_t limit : {3600'000'000'000ull, 20'000'000'000ull}) {
    warnings = host::CompareFacts(bounded, recorded, limit);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("stopped by its bound of 20.5 virtual seconds: give --max-seconds 20.5"),
              std::string::npos)
        << warnings[0];
  }
  // A script that is no recording, or whose header is not this program's.
  EXPECT_TRUE(host::CompareFacts(host::ReadRecordingNotes(std::string_view("wait 1\ntap Enter\n")), bare, 0).empty());
  EXPECT_FALSE(host::ReadRecordingNotes(std::string_view("# vorne-menu recording\n# options: --heap-kb\n# data set: 1\n")).facts);
}

// The demo data set and a script of every kind of event, run headless.
class RecordedRun : public testing::Test {
 protected:
  void SetUp() override { test::InstallDemoDataSet(data.path()); }
  test::RunResult Run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--headless", "--dir", data.path().string(), "--max-seconds", "20"};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--", "-RUN"});
    return test::RunMenu(all);
  }
  test::ScratchDir data;
  test::ScratchDir out;
};

// The stick comes and goes while the program starts; at 4 s the menu is
// up: the mouse, the typematic and raw bytes, then Esc and Enter choose
// QUIT.
constexpr const char* kEveryKind =
    "joy plugged\nwait 1\njoy 0.5 -0.25\nbutton 1 down\nwait 0.1\nbutton 1 up\nbutton 2 down\nwait 0.1\n"
    "button 2 up\njoy 0 0\njoy unplugged\nwait 3\nmouse 160 100\nclick 1\nmouse button 2 down\nwait 0.1\n"
    "mouse button 2 up\nhold Down 0.7\nwait 0.5\nrepeat off\npress 0xE050\nwait 0.6\nbytes 0xE0 0x50\n"
    "wait 0.05\nrelease Down\nrepeat on\nwait 0.5\ntap Esc\nwait 0.5\ntap Enter\n";

TEST_F(RecordedRun, AReplayIsTheSameRunAndSaysSo) {
  out.Write("every.txt", std::string(kEveryKind));
  auto first = Run({"--input", (out / "every.txt").string(), "--record", (out / "rec.txt").string(), "--wav",
                    (out / "first.wav").string(), "--screenshot", (out / "first.png").string()});
  ASSERT_EQ(first.exit_code, 6) << first.err;
  std::string recording = Text(out.Read("rec.txt"));
  EXPECT_EQ(recording.rfind("# vorne-menu recording\n# version: ", 0), 0u) << recording;
  EXPECT_NE(recording.find("# options: --heap-kb 576 --sb-port 220 --sb-irq 7\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("# arguments: -RUN\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("# exit code: 6\n# sound: "), std::string::npos) << recording;
  EXPECT_NE(recording.find("# end check: clean\n"), std::string::npos) << recording;
  // The script's events, each at its time, as the machine got them.
  auto script = host::ParseInputScript(kEveryKind);
  auto recorded = host::ParseInputScript(recording);
  ASSERT_FALSE(recorded.error);
  ASSERT_EQ(recorded.events.size(), script.events.size());
  for (size_t i = 0; i < script.events.size(); ++i) {
    EXPECT_EQ(recorded.events[i].at_ns, script.events[i].at_ns) << i;
    EXPECT_EQ(recorded.events[i].kind, script.events[i].kind) << i;
  }

  // Replayed (and recorded again): the same exit code, WAV, end screen and
  // recording, and a line that says the run matched.
  auto replay = Run({"--replay", (out / "rec.txt").string(), "--record", (out / "again.txt").string(), "--wav",
                     (out / "replay.wav").string(), "--screenshot", (out / "replay.png").string()});
  EXPECT_EQ(replay.exit_code, 6) << replay.err;
  EXPECT_NE(replay.err.find("vorne-menu: the replay matched its recording: exit code 6"), std::string::npos)
      << replay.err;
  EXPECT_EQ(replay.err.find("warning"), std::string::npos) << replay.err;
  EXPECT_EQ(out.Read("replay.wav"), out.Read("first.wav"));
  EXPECT_EQ(out.Read("replay.png"), out.Read("first.png"));
  EXPECT_EQ(Text(out.Read("again.txt")), recording);
  // The sound's digest is over the whole stream, whether a WAV file takes
  // it as it plays or nothing does.
  auto bare = Run({"--replay", (out / "rec.txt").string()});
  EXPECT_EQ(bare.exit_code, 6) << bare.err;
  EXPECT_NE(bare.err.find("the replay matched its recording"), std::string::npos) << bare.err;
}

TEST_F(RecordedRun, AnotherDataSetOrADifferentEndWarnsAndTheRunStands) {
  out.Write("pick.txt", std::string("wait 4\ntap Down\nwait 0.5\ntap Down\nwait 0.5\ntap Enter\n"));
  ASSERT_EQ(Run({"--input", (out / "pick.txt").string(), "--record", (out / "rec.txt").string()}).exit_code, 2);
  std::string recording = Text(out.Read("rec.txt"));
  // The scores changed under the recording: said, and played all the same.
  std::vector<uint8_t> scores = data.Read("VORNE.TOP");
  ASSERT_FALSE(scores.empty());
  scores.back() ^= 1;
  data.Write("VORNE.TOP", scores);
  auto other = Run({"--input", (out / "rec.txt").string()});
  EXPECT_EQ(other.exit_code, 2) << other.err;
  EXPECT_NE(other.err.find("warning: the recording was made on another data set"), std::string::npos) << other.err;
  scores.back() ^= 1;
  data.Write("VORNE.TOP", scores);
  // A recording whose end says otherwise: a warning naming what differs;
  // the run's own exit code stands.
  size_t at = recording.find("# exit code: 2");
  ASSERT_NE(at, std::string::npos);
  recording.replace(at, 14, "# exit code: 6");
  at = recording.find("# sound: ");
  recording.replace(at + 9, 1, "9");
  out.Write("changed.txt", recording);
  auto changed = Run({"--input", (out / "changed.txt").string()});
  EXPECT_EQ(changed.exit_code, 2) << changed.err;
  EXPECT_NE(changed.err.find("warning: the replay differs from its recording: exit code 2, recorded 6; sound "),
            std::string::npos)
      << changed.err;
  EXPECT_EQ(changed.err.find("end screen"), std::string::npos) << changed.err;
}

TEST_F(RecordedRun, ARecordingThatCannotBeWrittenIsAHostErrorAfterTheRun) {
  out.Write("quit.txt", std::string("wait 4\ntap Esc\nwait 0.5\ntap Enter\n"));
  auto r = Run({"--input", (out / "quit.txt").string(), "--record", (out / "missing/rec.txt").string()});
  EXPECT_EQ(r.exit_code, 64) << r.err;
  EXPECT_NE(r.err.find("cannot write the recording " + (out / "missing/rec.txt").string()), std::string::npos)
      << r.err;
  // The run went to its end first: its clean-up ran.
  EXPECT_FALSE(data.Exists("VORNE.$$$"));
  // Never through a link: a link in the recording's place is replaced, its
  // target keeps its bytes.
  out.Write("target.txt", std::string("keep"));
  std::filesystem::create_symlink(out / "target.txt", out / "link.txt");
  EXPECT_EQ(Run({"--input", (out / "quit.txt").string(), "--record", (out / "link.txt").string()}).exit_code, 6);
  EXPECT_EQ(Text(out.Read("target.txt")), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(out / "link.txt"));
  EXPECT_EQ(Text(out.Read("link.txt")).rfind("# vorne-menu recording\n", 0), 0u);
}

TEST(RecordingOptions, ReplayAndInputAreOneScriptAndRecordNeedsAFile) {
  test::ScratchDir dir;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--headless", "--input", "a.txt", "--replay", "b.txt"},
           {"--headless", "--replay", "a.txt", "--input", "b.txt"},
           {"--headless", "--record"},
           {"--headless", "--record", ""}}) {
    std::vector<std::string> all = {"--dir", dir.path().string()};
    all.insert(all.end(), args.begin(), args.end());
    auto r = test::RunMenu(all);
    EXPECT_EQ(r.exit_code, 64) << r.err;
    EXPECT_TRUE(r.err.find("one script a run") != std::string::npos || r.err.find("--record needs a file") != std::string::npos)
        << r.err;
  }
}

}  // namespace

// The built vorne-menu driven by input scripts: Alt+Q ends any run with 255
// and the emergency text, with everything put back; a bad script never
// starts the program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/scenario.h"
#include "host/input_script.h"
#include "support/dataset.h"
#include "support/support.h"

namespace {

// A run of the program on the minimal data set with an input script.
struct ScriptRun {
  // The scenario owns the data directory and is built together with the struct, so a caller can
  // use its path to build the script before RunScript fills in the result.
  test::Scenario scenario{test::MinimalDataSet()};
  test::ScenarioRun result;
  bool InData(const std::string& name) const { return scenario.dir().Exists(name); }
};

// Hands the whole script to the scenario as one text and leaves the outcome in run.result, so read
// that only after this call. The host strings are the program's command-line options; the trace
// stays off unless asked for, as TraceOf does.
void RunScript(ScriptRun& run, std::string script, std::vector<std::string> host, bool trace = false) {
  // Line is given its text without a final newline here, as elsewhere in these tests. Just one
  // newline is dropped, and an empty script is left alone because back() needs at least one
  // character.
  if (!script.empty() && script.back() == '\n') script.pop_back();
  run.scenario.Line(script);
  test::RunOptions options;
  options.host = std::move(host);
  options.trace = trace;
  // The longest script that is meant to run here takes about 4 seconds, so this limit matters only
  // when a run fails to end.
  options.max_seconds = 30;
  run.result = run.scenario.Run(options);
}

TEST(InputEndToEnd, AltQEndsTheRunWith255AndTheEmergencyTextWithEverythingRestored) {
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> options;
  };
  // The cases cover both orders of the two keys, both Alt keys, and a Q that is tapped while Alt
  // has already been down for a second. The options vary which devices are attached when the exit
  // comes.
  const std::vector<Case> cases = {
      {"Alt then Q", "wait 3\npress LAlt\nwait 0.2\npress Q\n", {}},
      {"Q then right Alt, with a stick", "wait 3\npress Q\nwait 0.2\npress RAlt\n", {"--joystick"}},
      {"held Alt, tapped Q, no mouse", "wait 2\npress LAlt\nwait 1\ntap Q\nwait 1\nrelease LAlt\n", {"--no-mouse"}},
  };
  for (const auto& c : cases) {
    ScriptRun run;
    RunScript(run, c.script, c.options);
    EXPECT_FALSE(run.result.timed_out) << c.what;
    EXPECT_EQ(run.result.exit_code, 255) << c.what << "\n" << run.result.err;
    EXPECT_NE(run.result.out.find("Emergency exit by users request."), std::string::npos) << c.what << "\n"
                                                                                          << run.result.out;
    // The exit code alone does not show that everything was put back, so the error output must
    // also hold no end-check lines.
    EXPECT_TRUE(test::EndCheckLines(run.result.err).empty()) << c.what << "\n" << run.result.err;
  }
}

TEST(InputEndToEnd, ABadScriptIsRefusedWith64BeforeTheProgramStarts) {
  struct Case {
    std::string script;
    std::vector<std::string> options;
    const char* says;
  };
  // Script lines are counted from 1: in the first case push stands on the third line, hence
  // input.txt:3. The last case is a known command, refused only because its options lack
  // --joystick.
  const std::vector<Case> cases = {
      {"wait 1\ntap Enter\npush Q\n", {}, "input.txt:3: unknown command 'push'"},
      {"press Hyper\n", {}, "input.txt:1: unknown key 'Hyper'"},
      {"wait soon\n", {}, "input.txt:1: bad number"},
      {"wait 1\njoy 0 1\n", {}, "input.txt:2: joystick events need --joystick"},
  };
  for (const auto& c : cases) {
    ScriptRun run;
    RunScript(run, c.script, c.options);
    EXPECT_EQ(run.result.exit_code, 64) << c.says;
    EXPECT_NE(run.result.err.find(c.says), std::string::npos) << run.result.err;
    EXPECT_EQ(run.result.out, "");
    EXPECT_FALSE(run.InData("VORNE.$$$")) << "the program never ran";
  }
}

// Accepts newline and the bytes 0x20 to 0x7E. Tab, carriage return, ESC, DEL and all bytes from
// 0x80 up make it fail; an empty text passes.
bool AllPrintable(const std::string& text) {
  for (char c : text) {
    // Plain char may be signed; the cast makes a byte such as 0x9B compare as 155 and not as a
    // negative number.
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\n' && (byte < 0x20 || byte >= 0x7F)) return false;
  }
  return true;
}

TEST(InputEndToEnd, ScriptWordsAndShotNamesReachTheTerminalEscaped) {
  // A refused word, and a shot that cannot be written, once went to the
  // terminal as they stood: ESC and BEL drove it.
  ScriptRun refused;
  // The key word holds real ESC and BEL bytes. The expected message spells each of them as a
  // backslash, an x and two hex digits, which is why its backslashes are doubled.
  RunScript(refused, "wait 1\npress \x1B[2J\x07\n", {});
  EXPECT_EQ(refused.result.exit_code, 64);
  EXPECT_NE(refused.result.err.find("input.txt:2: unknown key '\\x1B[2J\\x07'"), std::string::npos)
      << refused.result.err;
  EXPECT_TRUE(AllPrintable(refused.result.err)) << refused.result.err;

  ScriptRun shot;
  // The directory "none" does not exist in the scenario's folder, so the shot cannot be written.
  // The script goes on to Alt+Q all the same, and the run ends with 255, not with the 64 of a
  // refused script.
  RunScript(shot, "wait 1\nshot " + (shot.scenario.dir() / "none").string() + "/\x1B]0;x\x07.png\npress LAlt\npress Q\n",
            {});
  EXPECT_EQ(shot.result.exit_code, 255) << shot.result.err;
  EXPECT_NE(shot.result.err.find("/\\x1B]0;x\\x07.png"), std::string::npos) << shot.result.err;
  EXPECT_TRUE(AllPrintable(shot.result.err)) << shot.result.err;
}

TEST(InputEndToEnd, AScriptOfMoreEventsThanTheBoundIsRefusedWith64) {
  // 16 MB of taps: 5.6 million events, which took 1.5 GB before the run.
  std::string taps;
  while (taps.size() + 6 <= host::kMaxScriptBytes) taps += "tap a\n";
  ScriptRun run;
  RunScript(run, taps, {});
  EXPECT_EQ(run.result.exit_code, 64) << run.result.err;
  EXPECT_NE(run.result.err.find("input.txt:500001: the script holds more than 1000000 events"), std::string::npos)
      << run.result.err;
  EXPECT_FALSE(run.InData("VORNE.$$$")) << "the program never ran";
}

TEST(InputEndToEnd, AScriptThatCannotBeReadIsRefusedWith64WithItsPathAndWhy) {
  test::ScratchDir dir;
  std::filesystem::create_directory(dir / "scripts.d");
  // One byte over the bound, and all of it blank lines, which would parse.
  { std::ofstream(dir / "huge.txt") << std::string(host::kMaxScriptBytes + 1, '\n'); }
  struct Case {
    std::string path;
    const char* why;
  };
  // /dev/zero never ends and reports no useful size, so it can be refused only by limiting the
  // bytes actually read. The huge file tests the same limit by a single byte.
  const std::vector<Case> cases = {
      {(dir / "none.txt").string(), "No such file or directory"},
      {(dir / "scripts.d").string(), "is a directory"},
      {"/dev/zero", "larger than 16 MB"},
      {(dir / "huge.txt").string(), "larger than 16 MB"},
  };
  for (const auto& c : cases) {
    test::Scenario s{test::DataSet{}};
    test::RunOptions options = test::WithoutTrace();
    options.input = c.path;
    auto r = s.Run(options);
    EXPECT_EQ(r.exit_code, 64) << c.path << "\n" << r.err;
    EXPECT_NE(r.err.find("cannot read the input script " + c.path + ": " + c.why), std::string::npos) << r.err;
    EXPECT_FALSE(s.dir().Exists("VORNE.$$$")) << "the program never ran";
  }
  // At the bound itself the script is read and run.
  std::filesystem::resize_file(dir / "huge.txt", host::kMaxScriptBytes);
  std::vector<host::ScriptEvent> events;
  // Calls the loader directly, without starting the program; std::nullopt means it had no
  // complaint. Cutting off the one extra byte leaves a file of exactly the permitted size.
  EXPECT_EQ(host::LoadInputScript((dir / "huge.txt").string(), false, events), std::nullopt);
}

TEST(InputEndToEnd, TheUsersGuideExampleIsAScriptTheHostRuns) {
  // The first code block after "## Example" in docs/input-script.md.
  std::ifstream doc(std::string(VORNE_SOURCE_DIR) + "/docs/input-script.md");
  std::string line, script;
  bool example = false, inside = false;
  while (std::getline(doc, line)) {
    if (line == "## Example") example = true;
    // Lines before the heading, and lines that do not begin with a fence, end up here; they are
    // kept only while inside the block. The first fence after the heading opens the block, even
    // with a language word behind it, and the next one ends the loop.
    if (!example || line.rfind("```", 0) != 0) {
      if (inside) script += line + "\n";
      continue;
    }
    if (inside) break;
    inside = true;
  }
  // If the guide cannot be opened or the heading is gone, the script is empty and the test stops
  // here, before running anything.
  ASSERT_NE(script.find("tap Enter"), std::string::npos) << script;
  test::Scenario s{test::MinimalDataSet()};
  test::ScratchDir cwd;
  cwd.Write("pick2.txt", script);
  std::vector<host::ScriptEvent> events;
  EXPECT_EQ(host::LoadInputScript((cwd / "pick2.txt").string(), false, events), std::nullopt);
  test::RunOptions options = test::WithoutTrace();
  // A relative name, so it is found only because the program starts in the scratch directory set
  // below.
  options.input = "pick2.txt";
  options.working_dir = cwd.path();
  options.max_seconds = 10;
  options.timeout_s = 60;
  auto r = s.Run(options);
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(cwd.Exists("menu.png")) << "the shot is taken from the working directory";
  EXPECT_TRUE(test::EndCheckLines(r.err).empty()) << r.err;
}

// The trace of a whole run: what the set-ups did to the driver and the
// vectors, and that the clean-ups undid it timer first, then the keyboard,
// then the mouse.
std::vector<std::string> TraceOf(ScriptRun& run, std::vector<std::string> options, int* game_port_triggers = nullptr) {
  // The trace must be switched on here, since everything below is picked out of it.
  RunScript(run, "wait 2\npress LAlt\npress Q\n", options, true);
  std::vector<std::string> wanted;
  for (const test::TraceLine& t : run.result.Trace()) {
    // The spaces around the line let a pattern match whole fields, even at either end: kind "out"
    // with fields "043 36" becomes " out 043 36 ", which contains " out 043 ".
    const std::string line = " " + t.kind + " " + t.fields + " ";
    // Adds to the caller's count without clearing it, so the caller has to set it to zero before
    // each run.
    if (game_port_triggers && line.find(" out 201 ") != std::string::npos) ++*game_port_triggers;
    for (const char* kind : {" int 33 ", " dos setvect 08", " dos setvect 09", " out 043 "})
      if (line.find(kind) != std::string::npos) wanted.push_back(t.kind + " " + t.fields);
  }
  return wanted;
}

TEST(InputEndToEnd, TheSetUpsAreUndoneInReverseOrderWithAndWithoutAMouse) {
  ScriptRun with;
  // The lists are compared whole, so an extra, missing or misplaced call among the selected kinds
  // fails the test.
  EXPECT_EQ(TraceOf(with, {}), (std::vector<std::string>{
                                   "int 33 ax=0000",  // mouse: reset, handler, limits, ratio, centre
                                   "int 33 ax=000c",
                                   "int 33 ax=0007",
                                   "int 33 ax=0008",
                                   "int 33 ax=000f",
                                   "int 33 ax=0004",
                                   "dos setvect 09",  // keyboard
                                   "dos setvect 08",  // timer at 54 Hz
                                   "out 043 36",
                                   "dos setvect 08",  // Alt+Q: the timer put back first
                                   "out 043 34",
                                   "dos setvect 09",
                                   "int 33 ax=000c",  // the handler removed last
                               }));
  EXPECT_EQ(with.result.exit_code, 255);
  EXPECT_TRUE(test::EndCheckLines(with.result.err).empty()) << with.result.err;
  ScriptRun without;
  // Without a mouse the reset call is still made, but no other int 33 call follows it, neither at
  // set-up nor at clean-up.
  EXPECT_EQ(TraceOf(without, {"--no-mouse"}),
            (std::vector<std::string>{"int 33 ax=0000", "dos setvect 09", "dos setvect 08", "out 043 36",
                                      "dos setvect 08", "out 043 34", "dos setvect 09"}));
  EXPECT_EQ(without.result.exit_code, 255);
}

TEST(InputEndToEnd, AStickIsDetectedAtStartUpAndMeasuredEveryTick) {
  ScriptRun none;
  int triggers = 0;
  TraceOf(none, {}, &triggers);
  EXPECT_EQ(triggers, 1) << "the detection's one measurement";
  ScriptRun stick;
  triggers = 0;
  TraceOf(stick, {"--joystick"}, &triggers);
  // Two seconds at 54 Hz, plus detection and calibration.
  EXPECT_GE(triggers, 2 * 54);
  // Two seconds give 108 ticks, so 108 to 112 triggers are accepted. Measuring twice per tick
  // would give about 216 and fail.
  EXPECT_LE(triggers, 2 * 54 + 4);
  EXPECT_EQ(stick.result.exit_code, 255);
  EXPECT_TRUE(test::EndCheckLines(stick.result.err).empty()) << stick.result.err;
}

}  // namespace

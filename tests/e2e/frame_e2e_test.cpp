// The built vorne-menu, run headless as the launcher would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "e2e/scenario.h"
#include "support/support.h"
#include "vorne_version.h"

namespace {

// The options of a run with this command line, on a scenario's empty
// directory (no bank, no settings).
test::RunOptions Program(std::vector<std::string> program, double max_seconds = 600, bool trace = false) {
  test::RunOptions options;
  options.program = std::move(program);
  options.max_seconds = max_seconds;
  options.trace = trace;
  return options;
}

TEST(Headless, WithoutRunTheProgramEndsWith255AndShowsNothing) {
  for (auto program : std::vector<std::vector<std::string>>{{}, {"RUN", "-RUNX"}}) {
    test::Scenario empty{test::DataSet{}};
    auto r = empty.Run(Program(program));
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(test::EndCheckLines(r.err).empty()) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(r.dir));  // nothing written either
  }
}

TEST(Headless, RunAmongOtherArgumentsInAnyCasePassesTheGate) {
  test::Scenario empty{test::DataSet{}};
  auto r = empty.Run(Program({"x", "-rUn", "y"}, 2));
  // Past the gate the program goes on to its screen and data: it does not
  // end silently with 255.
  EXPECT_FALSE(r.exit_code == 255 && r.out.empty()) << r.err;
  EXPECT_TRUE(test::EndCheckLines(r.err).empty()) << r.err;
}

TEST(Headless, HostErrorsExitWith64AndNeverStartTheProgram) {
  test::ScratchDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--headless", "--heap-kb", "0"}, "--heap-kb"},
      {{"--headless", "--heap-kb", "577"}, "--heap-kb"},
      {{"--headless", "--max-seconds", "-1"}, "--max-seconds"},
      {{"--headless", "--dir", (dir / "missing").string()}, "not a directory"},
      {{"--headless", "--dir"}, "--dir"},
      {{"--headless", "--sb-irq", "1"}, "--sb-irq takes a line from 2 to 15"},
      {{"--headless", "--sb-port", "xyz"}, "--sb-port"},
      {{"--headless", "--sb-port", "20"}, "--sb-port 20: the card's ports 020-02f overlap the interrupt controller"},
      {{"--headless", "--sb-port", "5a"}, "ports 05a-069 overlap the keyboard controller (060-061)"},
      {{"--headless", "--sb-port", "1f8"}, "overlap the game port (201)"},
      {{"--headless", "--sb-port", "3c0"}, "overlap the VGA (3c4-3c9)"},
      {{"--headless", "--sb-port", "0"}, "overlap the DMA controller"},
      {{"--headless", "--sb-port", "fff1"}, "at most fff0"},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    args.push_back("--");
    args.push_back("-RUN");
    auto r = test::RunMenu(args);
    EXPECT_EQ(r.exit_code, 64) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
  auto help = test::RunMenu({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

// The version vorne-menu and the tools print is the one the build's
// project() line gives, through the generated version.h.
TEST(Headless, VersionIsTheProjectVersion) {
  std::ifstream lists(std::string(VORNE_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << lists.rdbuf();
  std::smatch found;
  const std::string top = text.str();
  ASSERT_TRUE(std::regex_search(top, found, std::regex(R"(project\(vorne_menu VERSION ([0-9.]+))")));
  EXPECT_EQ(std::string(VORNE_VERSION), found[1].str());
  auto r = test::RunMenu({"--version"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "vorne-menu " + found[1].str() + "\n");
}

TEST(Headless, ACommandLineCutToTheDosTailIsReportedOnStandardError) {
  // Each argument takes its blank and 9 bytes: 12 of them fill 120 of the
  // 126 bytes, and a blank and "-RUN" take 5 more.
  std::vector<std::string> args(12, "argument9");
  for (auto [extra, cut] : {std::pair{"", 0}, std::pair{"x", 0}, std::pair{"xx", 1}, std::pair{"xxxxxxxxxxxx", 11}}) {
    std::vector<std::string> program = args;
    program.push_back(std::string("-RUN") + extra);
    test::Scenario empty{test::DataSet{}};
    auto r = empty.Run(Program(program, 1));
    const std::string warning = "the last " + std::to_string(cut) + " are cut off";
    if (cut == 0) {
      EXPECT_EQ(r.err.find("warning"), std::string::npos) << extra << "\n" << r.err;
    } else {
      EXPECT_NE(r.err.find("vorne-menu: warning: the program's command line is " + std::to_string(126 + cut) +
                           " bytes, more than the 126 DOS passes on; " + warning),
                std::string::npos)
          << r.err;
    }
  }
}

TEST(Headless, TheBoundOnVirtualTimeEndsTheRunWith124) {
  // A microsecond: the first port access of the start-up passes it.
  test::Scenario empty{test::DataSet{}};
  auto r = empty.Run(Program({"-RUN"}, 0.000001));
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_NE(r.err.find("bound of 0.000001 virtual seconds"), std::string::npos) << r.err;
}

TEST(Headless, WithoutRunNoVideoBiosCallIsMade) {
  // The gate stands before the screen's set-up: the trace of a run without
  // -RUN has no INT 10h line at all, while one with it sets mode 13h.
  for (bool run : {false, true}) {
    test::Scenario empty{test::DataSet{}};
    auto r = empty.Run(Program(run ? std::vector<std::string>{"-RUN"} : std::vector<std::string>{}, 5, true));
    EXPECT_EQ(r.exit_code, 255) << r.err;  // with -RUN: the bank is missing
    std::vector<std::string> video_calls;
    for (const test::TraceLine& line : r.Trace())
      if (line.kind == "int" && line.fields.rfind("10 ", 0) == 0) video_calls.push_back("int " + line.fields);
    if (!run) {
      EXPECT_EQ(video_calls, std::vector<std::string>{});
    } else {
      EXPECT_NE(std::find(video_calls.begin(), video_calls.end(), "int 10 ax=0013"), video_calls.end());
    }
  }
}

TEST(Headless, TheTraceHasOneLinePerAccessWithVirtualMicroseconds) {
  test::Scenario empty{test::DataSet{}};
  auto r = empty.Run(Program({}, 600, true));
  EXPECT_EQ(r.exit_code, 255);
  std::ifstream in(r.output / "run.trace");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // "<us>.<3 digits> <kind> <fields>"
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d+\.\d{3} [a-z]+ .*)"))) << line;
}

}  // namespace

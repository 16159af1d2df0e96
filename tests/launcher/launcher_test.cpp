// examples/launcher.sh driven through every exit code the headless host
// gives: a stand-in menu that ends with the codes it is given, in turn,
// stand-in commands that log what ran, and the real host for its own stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kLauncher = std::string(VORNE_SOURCE_DIR) + "/examples/launcher.sh";

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each run takes the first line of codes as its exit code (99 when none
    // is left) and logs its arguments.
    dir_.Write("menu.sh", std::string("#!/bin/sh\n"
                                      "here=$(dirname \"$0\")\n"
                                      "echo \"menu $*\" >> \"$here/log\"\n"
                                      "code=$(head -n 1 \"$here/codes\")\n"
                                      "sed -i 1d \"$here/codes\"\n"
                                      "exit \"${code:-99}\"\n"));
    fs::permissions(dir_ / "menu.sh", fs::perms::owner_all);
  }

  // Runs the launcher with the stand-in menu ending with `codes` in turn,
  // and with the environment `env` (NAME=VALUE) added.
  test::RunResult Run(const std::vector<int>& codes, std::vector<std::string> env) {
    std::string lines;
    for (int c : codes) lines += std::to_string(c) + "\n";
    dir_.Write("codes", lines);
    dir_.Write("log", std::string());
    bool menu_set = false;
    for (const auto& e : env) menu_set = menu_set || e.rfind("VORNE_MENU=", 0) == 0;
    if (!menu_set) env.push_back("VORNE_MENU=" + (dir_ / "menu.sh").string());
    env.insert(env.begin(), "-i");  // nothing of this process's environment
    env.push_back("PATH=/usr/bin:/bin");
    env.insert(env.end(), {"sh", kLauncher});
    auto result = test::RunExecutable("/usr/bin/env", env, 60, dir_.path());
    if (result.timed_out) ADD_FAILURE() << "the launcher did not end";
    return result;
  }

  std::string Log() const {
    auto bytes = dir_.Read("log");
    return {bytes.begin(), bytes.end()};
  }

  // A command that logs `word`.
  std::string Logs(const std::string& word) const { return "echo " + word + " >> '" + (dir_ / "log").string() + "'"; }

  test::ScratchDir dir_;
};

TEST_F(Launcher, DispatchesEveryChoiceAndRunsTheMenuAgain) {
  const auto result = Run({0, 1, 2, 100, 6}, {"VORNE_ITEM0=" + Logs("item0"), "VORNE_RESUME=" + Logs("resume"),
                                               "VORNE_ITEM2=" + Logs("item2"), "VORNE_IDLE=" + Logs("idle")});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Log(), "menu -RUN\nitem0\nmenu -RUN\nresume\nmenu -RUN\nitem2\nmenu -RUN\nidle\nmenu -RUN\n");

  // Without commands: idle just runs the menu again, an item says what is
  // missing; a failing command is reported and the menu comes back.
  const auto bare = Run({100, 2, 0, 6}, {"VORNE_ITEM0=exit 3"});
  EXPECT_EQ(bare.exit_code, 0) << bare.err;
  EXPECT_EQ(Log(), "menu -RUN\nmenu -RUN\nmenu -RUN\nmenu -RUN\n");
  EXPECT_THAT(bare.err, HasSubstr("item 2: no command set in VORNE_ITEM2"));
  EXPECT_THAT(bare.err, HasSubstr("item 0: the command ended with 3"));

  // Item 6 with a command of its own does not end the launcher.
  const auto six = Run({6, 6}, {"VORNE_ITEM6=" + Logs("item6")});
  EXPECT_EQ(six.exit_code, 99);
  EXPECT_EQ(Log(), "menu -RUN\nitem6\nmenu -RUN\nitem6\nmenu -RUN\n");
}

TEST_F(Launcher, EndsWithTheCodeOfEveryStop) {
  struct Case {
    int code;
    const char* message;
  };
  const Case cases[] = {
      {203, "out of memory (203)"}, {64, "refused to run it (64)"}, {124, "run bound (124)"}, {17, "ended with 17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto result = Run({c.code, 0}, {"VORNE_ITEM0=" + Logs("item0")});
    EXPECT_EQ(result.exit_code, c.code);
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_EQ(Log(), "menu -RUN\n") << "nothing runs after a stop";
  }
}

// 255 is how the window's close and Alt+Q end the menu: the player quitting,
// like item 6, quietly.
TEST_F(Launcher, ClosingTheWindowEndsItAsThePlayerQuitting) {
  const auto result = Run({255, 0}, {"VORNE_ITEM0=" + Logs("item0"), "VORNE_ITEM6=" + Logs("item6")});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Log(), "menu -RUN\n");
}

// The real headless host for the codes it makes itself: its usage error, a
// run bound, and a fatal stop (no banks in the directory).
TEST_F(Launcher, StopsOnTheHeadlessHostsOwnCodes) {
  fs::create_directory(dir_ / "empty");
  const std::string menu = std::string(VORNE_MENU_PATH) + " --headless --dir '" + (dir_ / "empty").string() + "'";
  struct Case {
    std::string command;
    int code;
    const char* output;
  };
  const Case cases[] = {
      {menu + " --no-such-option", 64, "vorne-menu: unknown option"},
      {menu + " --max-seconds 0.01", 124, "bound of 0.01 virtual seconds"},
      {menu, 0, "VORNE.-0 bank does not exist"},  // 255: the end, the stop's text above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto result = Run({}, {"VORNE_MENU=" + c.command, "VORNE_ITEM0=" + Logs("item0")});
    EXPECT_EQ(result.exit_code, c.code) << result.err;
    EXPECT_THAT(result.out + result.err, HasSubstr(c.output));
    EXPECT_EQ(Log(), "");
  }
}

}  // namespace

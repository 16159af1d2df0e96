// vorne-play, the player's launcher: its settings and word splitting, and
// the launcher itself driven through every exit code with a stand-in menu
// (which logs its arguments and ends with the codes it is given, in turn),
// a stand-in game and a stand-in terminal emulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "play.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(PlaySettings, CommandsSplitIntoWordsWithoutAShell) {
  struct Case {
    const char* text;
    std::vector<std::string> words;  // empty with `fails`: refused
    bool fails = false;
  };
  const Case cases[] = {
      {"game --level 3", {"game", "--level", "3"}},
      {"  \tspaced\t out  ", {"spaced", "out"}},
      {"'/opt/my game/run' -x", {"/opt/my game/run", "-x"}},
      {"\"say \\\"hi\\\" \\\\ now\"", {"say \"hi\" \\ now"}},
      {"a\\ b c", {"a b", "c"}},
      {"ab'cd ef'gh", {"abcd efgh"}},
      {"~/games/run", {"/home/p/games/run"}},
      {"'~/games/run' x~/y", {"~/games/run", "x~/y"}},
      {"run $HOME `id` ; rm -rf * | cat > f", {"run", "$HOME", "`id`", ";", "rm", "-rf", "*", "|", "cat", ">", "f"}},
      {"", {}},
      {"'open", {}, true},
      {"\"open", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto words = play::SplitWords(c.text, "/home/p", error);
    ASSERT_EQ(words.has_value(), !c.fails) << error;
    if (words) {
      EXPECT_EQ(*words, c.words);
    } else {
      EXPECT_THAT(error, HasSubstr("is not closed"));
    }
  }
}

TEST(PlaySettings, TheSettingsFileIsReadLineByLineAndAMistakeNamesItsLine) {
  test::ScratchDir dir;
  dir.Write("play.conf", std::string("# my launcher\n\ngame = /opt/game/run --resume\n  terminal=xterm -e  \n"
                                     "menu = vorne-menu --fullscreen\ngame = /opt/other\n"));
  std::string error;
  play::Config config;
  ASSERT_TRUE(play::ReadConfig(dir / "play.conf", "/home/p", config, error)) << error;
  EXPECT_EQ(config.game, std::vector<std::string>{"/opt/other"});  // the last one counts
  EXPECT_EQ(config.terminal, (std::vector<std::string>{"xterm", "-e"}));
  EXPECT_EQ(config.menu, (std::vector<std::string>{"vorne-menu", "--fullscreen"}));

  ASSERT_TRUE(play::ReadConfig(dir / "missing.conf", "/home/p", config, error));
  EXPECT_TRUE(config.game.empty());

  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"game = ok\ngmae = typo\n", "play.conf, line 2: no setting named 'gmae'"},
      {"just words\n", "play.conf, line 1: not KEY = VALUE"},
      {"\n\ngame = 'open\n", "play.conf, line 3: game: a ' is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dir.Write("bad.conf", std::string(c.text));
    EXPECT_FALSE(play::ReadConfig(dir / "bad.conf", "/home/p", config, error));
    EXPECT_THAT(error, HasSubstr(std::string(c.error).replace(0, 9, "bad.conf")));
  }
  fs::create_directory(dir / "dir.conf");
  EXPECT_FALSE(play::ReadConfig(dir / "dir.conf", "", config, error));
  EXPECT_THAT(error, HasSubstr("cannot be read"));
}

TEST(PlaySettings, EveryExitCodeHasItsStep) {
  using play::Step;
  struct Case {
    int code;
    const char* screen;
    Step step;
  };
  const Case cases[] = {
      {100, "", Step::Again},
      {0, "", Step::Game},
      {1, "", Step::Game},
      {2, "", Step::SetUp},
      {6, "", Step::Quit},
      {255, "", Step::Quit},                                    // the window closed
      {255, "Emergency exit by users request.\n", Step::Quit},  // Alt+Q
      {255, "Aborted: (255) VORNE.-0 bank does not exist. (2)\n", Step::Stop},
      {255, "Emergency exit by users request.\nFatal Error : x\n", Step::Stop},
      {203, "", Step::Stop},
      {64, "", Step::Stop},
      {124, "", Step::Stop},
      {17, "", Step::Stop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.screen);
    EXPECT_EQ(play::StepFor(c.code, c.screen), c.step);
  }
}

// The launcher in a scratch home: play.conf names the stand-in menu; PATH
// holds only the stand-ins, so no terminal of this machine is found.
class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home_ / "bin");
    fs::create_directories(home_ / "config/vorne-menu");
    fs::create_directories(home_ / "game dir");
    // Only the shell's own commands, as PATH has nothing else. Each line of
    // `runs` is CODE|STANDARD OUTPUT|STANDARD ERROR for one run in turn
    // (99 when none is left); --message runs log their text and end with 0.
    Script("menu.sh",
           "here='" + home_.path().string() + "'\n"
           "for a in \"$@\"; do\n"
           "  if [ \"$a\" = --message ]; then shift; echo \"message $1\" >> \"$here/log\"; exit 0; fi\n"
           "done\n"
           "echo \"menu $*\" >> \"$here/log\"\n"
           "n=0; read -r n < \"$here/count\"; n=$((n + 1)); echo $n > \"$here/count\"\n"
           "i=0; code=99; out=; err=\n"
           "while IFS='|' read -r c o e; do i=$((i + 1)); [ $i = $n ] && { code=$c; out=$o; err=$e; }; done "
           "< \"$here/runs\"\n"
           "[ -n \"$out\" ] && echo \"$out\"\n"
           "[ -n \"$err\" ] && echo \"$err\" >&2\n"
           "exit $code\n");
    Script("game.sh", "echo \"game $* $VORNE_CHOICE $VORNE_DIR\" >> '" + (home_ / "log").string() + "'\nexit ${GAME_CODE:-0}\n");
    Script("terminal.sh", "echo \"terminal $*\" >> '" + (home_ / "log").string() + "'\n");
    fs::create_symlink(VORNE_SETUP_PATH, home_ / "bin/vorne-setup");
  }

  void Script(const std::string& name, const std::string& body) {
    home_.Write("bin/" + name, "#!/bin/sh\n" + body);
    fs::permissions(home_ / ("bin/" + name), fs::perms::owner_all);
  }

  void Config(const std::string& lines) {
    home_.Write("config/vorne-menu/play.conf", "menu = '" + (home_ / "bin/menu.sh").string() + "'\n" + lines);
  }

  test::RunResult Run(const std::vector<std::string>& runs, std::vector<std::string> args = {},
                      std::vector<std::string> env = {}) {
    std::string lines;
    for (const std::string& r : runs) lines += r + "\n";
    home_.Write("runs", lines);
    home_.Write("count", std::string("0\n"));
    home_.Write("log", std::string());
    std::vector<std::string> command = {"-i", "HOME=" + home_.path().string(),
                                        "XDG_CONFIG_HOME=" + (home_ / "config").string(),
                                        "PATH=" + (home_ / "bin").string()};
    command.insert(command.end(), env.begin(), env.end());
    command.push_back(VORNE_PLAY_PATH);
    command.insert(command.end(), args.begin(), args.end());
    auto result = test::RunExecutable("/usr/bin/env", command, 60, home_.path());
    if (result.timed_out) ADD_FAILURE() << "vorne-play did not end";
    return result;
  }

  std::string Log() const {
    auto bytes = home_.Read("log");
    return {bytes.begin(), bytes.end()};
  }

  test::ScratchDir home_;
};

TEST_F(Play, RunsTheGameAndTheSetUpAndTheMenuAgainUntilThePlayerQuits) {
  Config("game = '" + (home_ / "bin/game.sh").string() + "' --from \"the menu\"\n");
  fs::copy_file(home_ / "bin/terminal.sh", home_ / "bin/x-terminal-emulator");
  const std::string dir = (home_ / "game dir").string();
  // The options go to the menu as they are, -RUN last; --dir is the
  // directory the game and vorne-setup are given.
  const auto result = Run({"100", "0", "1", "2", "6"}, {"--fullscreen", "--dir", dir});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string menu = "menu --fullscreen --dir " + dir + " -RUN\n";
  EXPECT_EQ(Log(), menu + menu + "game --from the menu new-game " + dir + "\n" + menu +
                       "game --from the menu saved-game " + dir + "\n" + menu + "terminal -e " +
                       (home_ / "bin/vorne-setup").string() + " --dir " + dir + " keys\n" + menu);

  // A terminal named in play.conf is the one used, with its words first.
  fs::remove(home_ / "bin/x-terminal-emulator");
  Config("terminal = '" + (home_ / "bin/terminal.sh").string() + "' --title 'Set up' -x\n");
  EXPECT_EQ(Run({"2", "6"}).exit_code, 0);
  EXPECT_EQ(Log(), "menu -RUN\nterminal --title Set up -x " + (home_ / "bin/vorne-setup").string() + " keys\nmenu -RUN\n");
}

TEST_F(Play, ClosingTheWindowAndAltQEndItQuietly) {
  Config("");
  for (const std::string run : {"255", "255|Emergency exit by users request.", "6"}) {
    SCOPED_TRACE(run);
    const auto result = Run({run, "0"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Log(), "menu -RUN\n");
  }
}

TEST_F(Play, WhatTheMenuCannotSayIsSaidInTheWindow) {
  // No game set: NEW GAME and a saved game say so, and how to set one;
  // no terminal: SET UP says so. The menu comes back after each.
  Config("");
  const auto result = Run({"0", "1", "2", "6"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("message NEW GAME: the game itself is not part of this package."));
  EXPECT_THAT(log, HasSubstr("message A saved game: the game itself is not part of this package."));
  EXPECT_THAT(log, HasSubstr((home_ / "config/vorne-menu/play.conf").string() + ":\n\n    game = "));
  EXPECT_THAT(log, HasSubstr("message SET UP: the keys are set in a terminal, and no terminal emulator was found"));
  size_t menus = 0;
  for (size_t at = log.find("menu -RUN"); at != std::string::npos; at = log.find("menu -RUN", at + 1)) ++menus;
  EXPECT_EQ(menus, 4u);

  // A game that cannot be started says why; one that fails is reported on
  // standard error; the menu comes back either way.
  Config("game = '" + (home_ / "bin/no-such-game").string() + "'\n");
  EXPECT_EQ(Run({"0", "6"}).exit_code, 0);
  EXPECT_THAT(Log(), HasSubstr("message NEW GAME: the game " + (home_ / "bin/no-such-game").string() +
                               " cannot be started: No such file or directory."));
  Config("game = '" + (home_ / "bin/game.sh").string() + "'\n");
  const auto failing = Run({"0", "6"}, {}, {"GAME_CODE=3"});
  EXPECT_EQ(failing.exit_code, 0);
  EXPECT_THAT(failing.err, HasSubstr("the game ended with 3"));
  EXPECT_THAT(Log(), HasSubstr("game  new-game " + home_.path().string() + "\nmenu -RUN\n"));
}

TEST_F(Play, EveryStopEndsItWithTheMenusCode) {
  Config("game = '" + (home_ / "bin/game.sh").string() + "'\n");
  struct Case {
    std::string run;
    int code;
    std::string message;  // empty: nothing shown after the stop
  };
  const Case cases[] = {
      // The window has shown a fatal stop's text itself.
      {"255|Aborted: (255) VORNE.-0 bank does not exist. (2)", 255, ""},
      {"203||Runtime error 203: heap overflow.", 203, "message The menu ran out of memory (exit code 203) and stopped."},
      {"64||vorne-menu: cannot make the directory /x for the player's files: Not a directory", 64,
       "message The menu could not start (exit code 64):\n\ncannot make the directory /x for the player's files: "
       "Not a directory\n"},
      {"124", 124, ""},
      {"17", 17, "message The menu ended with exit code 17, which it never gives."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    const auto result = Run({c.run, "0"});
    EXPECT_EQ(result.exit_code, c.code) << result.err;
    EXPECT_EQ(Log(), "menu -RUN\n" + (c.message.empty() ? "" : c.message + "\n")) << "nothing runs after a stop";
  }
}

TEST_F(Play, AMistakeInTheSettingsIsShownAndRunsNothing) {
  Config("gmae = /opt/game\n");
  const auto result = Run({"0"});
  EXPECT_EQ(result.exit_code, 64);
  EXPECT_THAT(Log(), HasSubstr("message The launcher's settings are wrong:\n\n" +
                               (home_ / "config/vorne-menu/play.conf").string() + ", line 2: no setting named 'gmae'"));
  EXPECT_THAT(Log(), Not(HasSubstr("menu -RUN")));
}

// The real headless host behind the launcher: a fatal stop (no banks in its
// directory) ends it with 255 and the stop's text; --message prints.
TEST_F(Play, TheRealHeadlessHost) {
  fs::create_directory(home_ / "empty");
  Config("menu = '" + std::string(VORNE_MENU_PATH) + "'\n");
  const auto fatal = Run({}, {"--headless", "--dir", (home_ / "empty").string()});
  EXPECT_EQ(fatal.exit_code, 255) << fatal.err;
  EXPECT_THAT(fatal.out, HasSubstr("VORNE.-0 bank does not exist"));

  const auto shown = test::RunExecutable(VORNE_MENU_PATH, {"--headless", "--message", "one\ntwo \x1B[2J", "-RUN"}, 60);
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.out, "one\ntwo \\x1B[2J\n");
  const auto no_display = test::RunExecutable("/usr/bin/env", {"-i", VORNE_MENU_PATH, "--message", "hello"}, 60);
  EXPECT_EQ(no_display.exit_code, 64);
#ifdef VORNE_HAVE_SDL
  EXPECT_THAT(no_display.err, HasSubstr("no X11 or Wayland display"));
#else
  EXPECT_THAT(no_display.err, HasSubstr("this build has no window host"));
#endif
}

// A signal for the launcher (the session ending) goes on to the menu, which
// ends through its clean-up; the launcher ends after it, with 128 + N, and
// runs nothing more.
TEST_F(Play, ASignalGoesOnToTheMenu) {
  Script("waiting-menu.sh", "trap 'echo \"menu got TERM\" >> \"" + (home_ / "log").string() +
                                "\"; exit 255' TERM\necho started > \"" + (home_ / "started").string() +
                                "\"\n/bin/sleep 20 &\nwait\n");
  home_.Write("config/vorne-menu/play.conf", "menu = '" + (home_ / "bin/waiting-menu.sh").string() + "'\n");
  home_.Write("log", std::string());
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    ::execl(VORNE_PLAY_PATH, VORNE_PLAY_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 200 && !home_.Exists("started"); ++i) ::usleep(20000);
  ASSERT_TRUE(home_.Exists("started"));
  ::kill(pid, SIGTERM);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 250 && (done = ::waitpid(pid, &status, WNOHANG)) == 0; ++i) ::usleep(20000);
  if (done != pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "vorne-play did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(Log(), "menu got TERM\n");
}

}  // namespace

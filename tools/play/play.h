// vorne-play, the player's launcher: its settings file and how it splits a
// command into words. The loop itself is in main.cpp.
//
// $XDG_CONFIG_HOME/vorne-menu/play.conf (~/.config/vorne-menu/play.conf),
// key = value lines; blank lines and lines beginning with # are skipped:
//
//   game = COMMAND       run for NEW GAME and for a saved game
//   terminal = COMMAND   the terminal emulator for SET UP, with the option
//                        that runs a command (xterm -e); the command follows
//   menu = COMMAND       the menu (default: vorne-menu beside vorne-play)
//
// A command is words separated by blanks, run as they are, without a shell:
// '...' holds blanks and everything else as it is; "..." holds blanks, with
// \" and \\ for " and \; outside quotes \ keeps the next character; a word
// that begins with ~/ (unquoted) begins with $HOME. Nothing else is
// expanded: no variables, no wildcards, no pipes or redirections.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace play {

// The words of `text`, or nullopt with `error` set (a quote left open).
std::optional<std::vector<std::string>> SplitWords(std::string_view text, const std::string& home,
                                                   std::string& error);

struct Config {
  std::vector<std::string> game;      // empty: none set
  std::vector<std::string> terminal;  // empty: look for one
  std::vector<std::string> menu;      // empty: the default
};

// The settings in `path` into `config`; a missing file is no settings.
// False with `error` ("PATH, line N: ...") for a line that is not a
// setting, an unknown key or a quote left open, or a file that cannot be
// read; `config` then holds the lines before it (the menu to say it with).
bool ReadConfig(const std::filesystem::path& path, const std::string& home, Config& config, std::string& error);

// $XDG_CONFIG_HOME/vorne-menu/play.conf, or under $HOME/.config; empty when
// neither gives an absolute directory.
std::filesystem::path ConfigPath();

// The program `name` as execvp would find it on $PATH, or empty.
std::filesystem::path FindOnPath(const std::string& name);

// What the menu's exit code asks of the launcher.
enum class Step {
  Again,      // 100: the idle end; the menu again
  Quit,       // 6, and 255 without a stop's text: the player leaves
  Game,       // 0 NEW GAME, 1 a saved game
  SetUp,      // 2
  Stop,       // 255 with a stop's text, 203, 64, 124, any other code
};
// `screen` is what the menu printed of its text screen (standard output):
// the emergency exit (Alt+Q) leaves its one line there, a fatal stop its
// message, closing the window nothing.
Step StepFor(int code, const std::string& screen);

}  // namespace play

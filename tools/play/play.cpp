/*
 * Reads the launcher's settings file and answers its small questions: where that file lies, how a
 * command falls into words, which program a name means and what the menu's exit code calls for.
 * ReadConfig passes each value to SplitWords and puts the path, line and key before its complaint.
 * Failures come back as return values and error texts; nothing here prints or starts a program.
 */
#include "play.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace play {

namespace {

// The carriage return goes at the end only, so a file with CRLF line ends reads like one with LF.
std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return std::string(text.substr(begin, end - begin));
}

// A relative value counts as unset: both give an empty path, which the callers test for.
std::filesystem::path Absolute(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return {};
  return value;
}

// The emergency exit's own line on the text screen.
constexpr std::string_view kEmergencyLine = "Emergency exit by users request.";

}  // namespace

std::optional<std::vector<std::string>> SplitWords(std::string_view text, const std::string& home,
                                                   std::string& error) {
  std::vector<std::string> words;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return words;
    std::string word;
    // Only the ~ is stepped over; the slash then enters the word as a plain character, so with
    // home /home/p the text ~/bin gives /home/p/bin. A quoted '~/bin' starts with its quote and
    // does not match.
    if (text.substr(i, 2) == "~/" && !home.empty()) {
      word = home;
      ++i;
    }
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
      const char c = text[i++];
      if (c == '\'') {
        const size_t close = text.find('\'', i);
        if (close == std::string_view::npos) {
          error = "a ' is not closed";
          return std::nullopt;
        }
        word += text.substr(i, close - i);
        i = close + 1;
      } else if (c == '"') {
        for (;;) {
          if (i == text.size()) {
            error = "a \" is not closed";
            return std::nullopt;
          }
          const char d = text[i++];
          if (d == '"') break;
          // Before any other character the backslash stays in the word.
          if (d == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
            word += text[i++];
            continue;
          }
          word += d;
        }
      } else if (c == '\\' && i < text.size()) {
        word += text[i++];
      } else {
        word += c;
      }
    }
    // Pushed even when empty, so '' passes an empty argument. Touching pieces such as a'b c'd make
    // one word.
    words.push_back(word);
  }
}

bool ReadConfig(const std::filesystem::path& path, const std::string& home, Config& config, std::string& error) {
  config = Config{};
  std::error_code ec;
  // symlink_status does not follow a link, so a link to nowhere counts as present and is reported
  // below as unreadable instead of passing for no settings.
  if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
  std::ifstream in(path);
  // Opening a directory can succeed on Linux, with only the reading failing, hence the separate
  // test.
  if (!in || std::filesystem::is_directory(path, ec)) {
    error = path.string() + ": cannot be read: " + (in ? "it is a directory" : std::strerror(errno));
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path.string() + ", line " + std::to_string(number) + ": ";
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The first = divides key from value, so the value may hold more: game = run a=b gives the
    // words run and a=b.
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) {
      error = where + "not KEY = VALUE";
      return false;
    }
    const std::string key = Trim(std::string_view(trimmed).substr(0, equals));
    std::vector<std::string>* target = key == "game"       ? &config.game
                                       : key == "terminal" ? &config.terminal
                                       : key == "menu"     ? &config.menu
                                                           : nullptr;
    if (!target) {
      error = where + "no setting named '" + key + "' (the settings are game, terminal and menu)";
      return false;
    }
    std::string why;
    // A value of blanks alone gives an empty list, which means not set. A later line with the same
    // key replaces the earlier words.
    auto words = SplitWords(std::string_view(trimmed).substr(equals + 1), home, why);
    if (!words) {
      error = where + key + ": " + why;
      return false;
    }
    *target = *words;
  }
  return true;
}

std::filesystem::path ConfigPath() {
  std::filesystem::path base = Absolute("XDG_CONFIG_HOME");
  if (base.empty() && !Absolute("HOME").empty()) base = Absolute("HOME") / ".config";
  if (base.empty()) return {};
  return base / "vorne-menu" / "play.conf";
}

std::filesystem::path FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* value = std::getenv("PATH");
  std::stringstream dirs(value && *value ? value : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) dir = ".";
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    struct stat st {};
    // access alone would accept a directory, since X_OK there means permission to search it.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

Step StepFor(int code, const std::string& screen) {
  switch (code) {
    case 100: return Step::Again;
    case 6: return Step::Quit;
    case 0:
    case 1: return Step::Game;
    case 2: return Step::SetUp;
    case 255: {
      // Closing the window leaves no text; Alt+Q its one line. Anything
      // else on the screen is a stop's message.
      std::istringstream lines(screen);
      std::string line;
      // One line that is neither blank nor the exit line is enough for Stop, even when the exit
      // line is there too.
      while (std::getline(lines, line)) {
        const std::string text = Trim(line);
        if (!text.empty() && text != kEmergencyLine) return Step::Stop;
      }
      return Step::Quit;
    }
    default: return Step::Stop;
  }
}

}  // namespace play

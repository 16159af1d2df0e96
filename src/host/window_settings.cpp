/*
 * Reads the window's settings file into the host options and writes single settings back. On
 * loading, the path is found, the text is parsed into optional values, and those that were set are
 * copied over the options. On storing, the old text is read, one line is replaced or added, and
 * the whole file is written again. Problems on loading become warnings and leave the options
 * usable, while a failed store returns false with a reason.
 */
#include "host/window_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "formats/lines.h"

namespace host {

namespace {

// The result is a view into the caller's text, so it lives no longer than that text. The carriage
// return counts as a blank, which lets lines ending in CR LF parse like the others.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Matches exactly, case included; nullopt keeps a wrong word apart from a plain no, so that the
// caller can warn.
std::optional<bool> YesNo(std::string_view v, std::string_view yes, std::string_view no) {
  if (v == yes) return true;
  if (v == no) return false;
  return std::nullopt;
}

// A value shown in a warning: printable and short.
std::string Shown(std::string_view v) {
  std::string out;
  for (char c : v.substr(0, 40)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (v.size() > 40) out += "...";
  return out;
}

// Splits a line as ParseWindowSettings does, so SetWindowSetting finds the lines the parser would
// read. Comments and lines without an equals sign give an empty key.
std::string_view KeyOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line[0] == '#') return {};
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, eq));
}

}  // namespace

// A relative XDG_CONFIG_HOME falls through to HOME: with "conf" there and HOME at /home/x, the
// result is under /home/x/.config.
std::filesystem::path WindowSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path dir;
  // Relative paths are not taken, as the base directory rules say.
  if (config && config[0] == '/') {
    dir = config;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    dir = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return dir / "vorne-menu" / "window.conf";
}

WindowSettings ParseWindowSettings(std::string_view text, std::string_view name, std::vector<std::string>& warnings) {
  WindowSettings s;
  int number = 0;
  for (std::string_view raw : formats::SplitLines(text)) {
    // Counted before blank lines and comments are skipped, so warnings give the line's place in
    // the file.
    ++number;
    std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    auto warn = [&](const std::string& what) {
      warnings.push_back(std::string(name) + " line " + std::to_string(number) + ": " + what);
    };
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      warn("'" + Shown(line) + "' is no key = value line; skipped");
      continue;
    }
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    auto bad = [&](const char* takes) {
      warn(std::string(key) + " takes " + takes + ", not '" + Shown(value) + "'; skipped");
    };
    if (key == "fullscreen" || key == "smooth") {
      auto v = YesNo(value, "yes", "no");
      if (!v) {
        bad("yes or no");
        continue;
      }
      (key == "fullscreen" ? s.fullscreen : s.smooth) = v;
    } else if (key == "sound") {
      auto v = YesNo(value, "on", "off");
      if (!v) {
        bad("on or off");
        continue;
      }
      s.sound = v;
    } else if (key == "shot") {
      // "window" is the word for true here, as the field says whether the shot is taken as shown.
      auto v = YesNo(value, "window", "screen");
      if (!v) {
        bad("screen or window");
        continue;
      }
      s.shot_as_shown = v;
    } else if (key == "scale") {
      if (value == "fit") {
        // Zero can only come from the word fit; a written 0 fails the range test below.
        s.scale = 0;
        continue;
      }
      int n = 0;
      // Two characters at most keep atoi far from overflow, and the digit test refuses signs,
      // which atoi would take: "+5" is bad, and so is "016".
      bool digits = !value.empty() && value.size() <= 2;
      for (char c : value) digits = digits && c >= '0' && c <= '9';
      if (digits) n = std::atoi(std::string(value).c_str());
      if (!digits || n < 1 || n > 16) {
        bad("a number from 1 to 16 or fit");
        continue;
      }
      s.scale = n;
    } else {
      warn("unknown key '" + Shown(key) + "'; skipped");
    }
  }
  // A bad line leaves an earlier good value standing: "scale = 3" followed by "scale = 99" gives 3
  // and one warning.
  return s;
}

std::vector<std::string> LoadWindowSettings(HostOptions& options) {
  std::vector<std::string> warnings;
  std::filesystem::path path = WindowSettingsPath();
  if (path.empty()) return warnings;
  std::error_code ec;
  // The link itself is looked at here, so a link whose target is gone still counts as present and
  // gets the warning below. A link to a regular file passes both tests and is read.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return warnings;
  // Only a file is opened: a FIFO of that name would wait for a writer.
  if (!std::filesystem::is_regular_file(path, ec)) {
    warnings.push_back(path.string() + " is not a file; the window's defaults are used");
    return warnings;
  }
  std::string error;
  auto bytes = files::ReadInput(path.string(), error, kMaxWindowSettingsBytes);
  if (!bytes) {
    warnings.push_back(path.string() + " cannot be read (" + error + "); the window's defaults are used");
    return warnings;
  }
  WindowSettings s = ParseWindowSettings(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                         path.string(), warnings);
  // An unset value leaves the option as the caller had it.
  if (s.fullscreen) options.fullscreen = *s.fullscreen;
  if (s.scale) options.scale = *s.scale;
  if (s.smooth) options.smooth = *s.smooth;
  // The sense is turned round: "sound = on" clears no_audio.
  if (s.sound) options.no_audio = !*s.sound;
  if (s.shot_as_shown) options.shot_as_shown = *s.shot_as_shown;
  return warnings;
}

std::string SetWindowSetting(std::string_view text, std::string_view key, std::string_view value) {
  std::vector<std::string_view> lines = formats::SplitLines(text);
  std::string line = std::string(key) + " = " + std::string(value);
  // The line count stands for "not found". Otherwise the last match is kept, since that is the one
  // the parser lets count; changing an earlier duplicate would have no effect.
  size_t last = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (KeyOf(lines[i]) == key) last = i;
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += i == last ? std::string_view(line) : lines[i];
    // Each line is ended here, even if the old text had no final line break, so an added setting
    // starts on a line of its own.
    out += '\n';
  }
  if (last == lines.size()) out += line + "\n";
  return out;
}

bool StoreWindowSetting(const std::filesystem::path& path, std::string_view key, std::string_view value,
                        std::string& error) {
  std::error_code ec;
  // The folder may not exist before the first store; one already there is no error.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    error = path.parent_path().string() + ": " + ec.message();
    return false;
  }
  std::string text;
  // Unlike the load, this must see the link and not its target, or the refusal below would never
  // apply.
  std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  if (std::filesystem::is_symlink(status)) {
    error = path.string() + " is a symbolic link; it is not written through";
    return false;
  }
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = path.string() + " is not a file";
    return false;
  }
  // Without a file the text stays empty, and the new file holds just the one setting.
  if (std::filesystem::exists(status)) {
    auto bytes = files::ReadInput(path.string(), error, kMaxWindowSettingsBytes);
    // A file that cannot be read is not replaced by one line: what it held
    // would be lost.
    if (!bytes) return false;
    text.assign(bytes->begin(), bytes->end());
  }
  std::string updated = SetWindowSetting(text, key, value);
  files::WriteRules rules;
  rules.refuse_link = true;
  rules.stream_to_devices = false;
  return files::WriteWhole(path.string(), std::span(reinterpret_cast<const uint8_t*>(updated.data()), updated.size()),
                           rules, error);
}

}  // namespace host

#include "host/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "frame/frame.h"
#include "host/host.h"
#include "host/printable.h"
#include "machine/host_side.h"
#include "machine/machine.h"

namespace host {

namespace {

constexpr uint64_t kTapNs = 50'000'000;

struct NamedKey {
  std::string_view name;
  uint8_t make;
  bool extended;
};

constexpr NamedKey kNamedKeys[] = {
    {"ESC", 0x01, false},      {"ENTER", 0x1C, false},    {"SPACE", 0x39, false},   {"TAB", 0x0F, false},
    {"BACKSPACE", 0x0E, false}, {"LCTRL", 0x1D, false},   {"RCTRL", 0x1D, true},    {"LSHIFT", 0x2A, false},
    {"RSHIFT", 0x36, false},   {"LALT", 0x38, false},     {"RALT", 0x38, true},     {"UP", 0x48, true},
    {"DOWN", 0x50, true},      {"LEFT", 0x4B, true},      {"RIGHT", 0x4D, true},    {"PAGEUP", 0x49, true},
    {"PAGEDOWN", 0x51, true},  {"HOME", 0x47, true},      {"END", 0x4F, true},      {"INSERT", 0x52, true},
    {"DELETE", 0x53, true},    {"KPENTER", 0x1C, true},   {"KP0", 0x52, false},     {"KP1", 0x4F, false},
    {"KP2", 0x50, false},      {"KP3", 0x51, false},      {"KP4", 0x4B, false},     {"KP5", 0x4C, false},
    {"KP6", 0x4D, false},      {"KP7", 0x47, false},      {"KP8", 0x48, false},     {"KP9", 0x49, false},
    {"F1", 0x3B, false},       {"F2", 0x3C, false},       {"F3", 0x3D, false},      {"F4", 0x3E, false},
    {"F5", 0x3F, false},       {"F6", 0x40, false},       {"F7", 0x41, false},      {"F8", 0x42, false},
    {"F9", 0x43, false},       {"F10", 0x44, false},      {"F11", 0x57, false},     {"F12", 0x58, false},
};

// A..Z in scan code set 1.
constexpr std::array<uint8_t, 26> kLetters = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// -1..1 with up to three places, in thousandths.
std::optional<int> ParseAxis(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (dot != std::string_view::npos && fraction.empty()) return std::nullopt;
  if (whole.size() > 1 || fraction.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = c - '0';
  }
  value *= 1000;
  int scale = 100;
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    value += (c - '0') * scale;
    scale /= 10;
  }
  if (value > 1000) return std::nullopt;
  return negative ? -value : value;
}

std::optional<int> ParseInteger(std::string_view text, int max) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && Upper(s.substr(s.size() - suffix.size())) == Upper(suffix);
}

constexpr size_t kMaxLineBytes = 8;

// 0x00..0xFF.
std::optional<uint8_t> ParseByte(std::string_view word) {
  std::string upper = Upper(word);
  if (upper.size() < 3 || upper.size() > 4 || upper[0] != '0' || upper[1] != 'X') return std::nullopt;
  int value = 0;
  for (char c : std::string_view(upper).substr(2)) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + d;
  }
  return uint8_t(value);
}

// A word of the script in a message: a script can hold any byte, and the
// message goes to a terminal.
std::string Quoted(std::string_view word) { return "'" + PrintableScreenLine(word) + "'"; }

}  // namespace

std::optional<ScriptKey> KeyByName(std::string_view name) {
  std::string upper = Upper(name);
  for (const auto& k : kNamedKeys)
    if (k.name == upper) return ScriptKey{k.make, k.extended};
  if (upper.size() == 1) {
    char c = upper[0];
    if (c >= 'A' && c <= 'Z') return ScriptKey{kLetters[size_t(c - 'A')], false};
    if (c == '0') return ScriptKey{0x0B, false};
    if (c >= '1' && c <= '9') return ScriptKey{uint8_t(0x02 + (c - '1')), false};
  }
  if (upper.size() > 2 && upper[0] == '0' && upper[1] == 'X') {
    std::string_view digits = std::string_view(upper).substr(2);
    bool extended = false;
    if (digits.size() > 2 && digits.substr(0, 2) == "E0") {
      extended = true;
      digits.remove_prefix(2);
    }
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + d;
    }
    if (value < 0x01 || value > 0x7F) return std::nullopt;
    return ScriptKey{uint8_t(value), extended};
  }
  return std::nullopt;
}

ParsedScript ParseInputScript(std::string_view text) {
  ParsedScript result;
  uint64_t clock = 0;
  int line_number = 0;
  auto fail = [&](std::string message) {
    result.events = {};
    result.error = ScriptError{line_number, std::move(message)};
    return result;
  };
  auto advance = [&](uint64_t ns) {
    if (ns > kMaxScriptNs - clock) return false;
    clock += ns;
    return true;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++line_number;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto words = Words(line);
    if (words.empty()) continue;
    std::string command = Upper(words[0]);
    size_t args = words.size() - 1;
    auto arity = [&](size_t n, const char* usage) -> std::optional<std::string> {
      if (args == n) return std::nullopt;
      return std::string(usage);
    };
    ScriptEvent event;
    event.line = line_number;
    event.at_ns = clock;
    auto key = [&](std::string_view word, ScriptKey& out) {
      auto k = KeyByName(word);
      if (!k) return false;
      out = *k;
      return true;
    };
    if (command == "WAIT") {
      if (auto e = arity(1, "wait takes one number of seconds")) return fail(*e);
      auto ns = ParseDecimalSeconds(words[1]);
      if (!ns) return fail("bad number of seconds " + Quoted(words[1]));
      if (!advance(*ns)) return fail("the script runs past 100000000 seconds");
    } else if (command == "PRESS" || command == "RELEASE") {
      if (auto e = arity(1, "press and release take one key")) return fail(*e);
      if (!key(words[1], event.key)) return fail("unknown key " + Quoted(words[1]));
      event.kind = command == "PRESS" ? ScriptEvent::Kind::Press : ScriptEvent::Kind::Release;
      result.events.push_back(event);
    } else if (command == "TAP" || command == "HOLD") {
      bool tap = command == "TAP";
      if (auto e = arity(tap ? 1 : 2, tap ? "tap takes one key" : "hold takes a key and a number of seconds"))
        return fail(*e);
      if (!key(words[1], event.key)) return fail("unknown key " + Quoted(words[1]));
      uint64_t length = kTapNs;
      if (!tap) {
        auto ns = ParseDecimalSeconds(words[2]);
        if (!ns) return fail("bad number of seconds " + Quoted(words[2]));
        length = *ns;
      }
      event.kind = ScriptEvent::Kind::Press;
      result.events.push_back(event);
      if (!advance(length)) return fail("the script runs past 100000000 seconds");
      event.kind = ScriptEvent::Kind::Release;
      event.at_ns = clock;
      result.events.push_back(event);
    } else if (command == "JOY" && args == 1) {
      std::string state = Upper(words[1]);
      if (state != "PLUGGED" && state != "UNPLUGGED")
        return fail("joy takes two positions from -1 to 1, or plugged or unplugged");
      event.kind = ScriptEvent::Kind::JoyPlug;
      event.down = state == "PLUGGED";
      result.events.push_back(event);
    } else if (command == "JOY") {
      if (auto e = arity(2, "joy takes two positions from -1 to 1, or plugged or unplugged")) return fail(*e);
      auto x = ParseAxis(words[1]);
      auto y = ParseAxis(words[2]);
      if (!x) return fail("bad joystick position " + Quoted(words[1]) + " (-1 to 1, up to 3 places)");
      if (!y) return fail("bad joystick position " + Quoted(words[2]) + " (-1 to 1, up to 3 places)");
      event.kind = ScriptEvent::Kind::Joy;
      event.x = *x;
      event.y = *y;
      result.events.push_back(event);
    } else if (command == "BUTTON") {
      if (auto e = arity(2, "button takes 1 or 2 and down or up")) return fail(*e);
      if (words[1] != "1" && words[1] != "2") return fail("bad button " + Quoted(words[1]) + " (1 or 2)");
      std::string state = Upper(words[2]);
      if (state != "DOWN" && state != "UP") return fail("bad button state " + Quoted(words[2]) + " (down or up)");
      event.kind = ScriptEvent::Kind::Button;
      event.button = words[1][0] - '0';
      event.down = state == "DOWN";
      result.events.push_back(event);
    } else if (command == "MOUSE" && args >= 1 && Upper(words[1]) == "BUTTON") {
      if (auto e = arity(3, "mouse button takes 1 or 2 and down or up")) return fail(*e);
      if (words[2] != "1" && words[2] != "2")
        return fail("bad mouse button " + Quoted(words[2]) + " (1 or 2)");
      std::string state = Upper(words[3]);
      if (state != "DOWN" && state != "UP")
        return fail("bad button state " + Quoted(words[3]) + " (down or up)");
      event.kind = ScriptEvent::Kind::MouseButton;
      event.button = words[2][0] - '0';
      event.down = state == "DOWN";
      result.events.push_back(event);
    } else if (command == "CLICK") {
      if (auto e = arity(1, "click takes a mouse button, 1 or 2")) return fail(*e);
      if (words[1] != "1" && words[1] != "2")
        return fail("bad mouse button " + Quoted(words[1]) + " (1 or 2)");
      event.kind = ScriptEvent::Kind::MouseButton;
      event.button = words[1][0] - '0';
      event.down = true;
      result.events.push_back(event);
      if (!advance(kTapNs)) return fail("the script runs past 100000000 seconds");
      event.down = false;
      event.at_ns = clock;
      result.events.push_back(event);
    } else if (command == "MOUSE") {
      if (auto e = arity(2, "mouse takes a pixel column and row, or button and 1 or 2 and down or up"))
        return fail(*e);
      auto x = ParseInteger(words[1], 319);
      auto y = ParseInteger(words[2], 199);
      if (!x) return fail("bad pixel column " + Quoted(words[1]) + " (0 to 319)");
      if (!y) return fail("bad pixel row " + Quoted(words[2]) + " (0 to 199)");
      event.kind = ScriptEvent::Kind::Mouse;
      event.x = *x;
      event.y = *y;
      result.events.push_back(event);
    } else if (command == "SHOT") {
      if (auto e = arity(1, "shot takes one file name")) return fail(*e);
      if (!EndsWith(words[1], ".png") && !EndsWith(words[1], ".raw"))
        return fail("shot needs a file ending in .png or .raw, not " + Quoted(words[1]));
      event.kind = ScriptEvent::Kind::Shot;
      event.file = std::string(words[1]);
      result.events.push_back(event);
    } else if (command == "BYTES") {
      // A host's own bytes on the keyboard's line (its key repeats), as a
      // recording holds them.
      if (args < 1 || args > kMaxLineBytes) return fail("bytes takes 1 to 8 bytes such as 0xE0 0x48");
      for (size_t i = 1; i <= args; ++i) {
        auto byte = ParseByte(words[i]);
        if (!byte) return fail("bad byte " + Quoted(words[i]) + " (0x00 to 0xFF)");
        event.bytes.push_back(*byte);
      }
      event.kind = ScriptEvent::Kind::KeyBytes;
      result.events.push_back(event);
    } else if (command == "CLOSE") {
      if (args != 0) return fail("close takes nothing");
      event.kind = ScriptEvent::Kind::Close;
      result.events.push_back(event);
    } else if (command == "REPEAT") {
      std::string state = args == 1 ? Upper(words[1]) : "";
      if (state != "ON" && state != "OFF") return fail("repeat takes on or off");
      event.kind = ScriptEvent::Kind::KeyRepeat;
      event.down = state == "ON";
      result.events.push_back(event);
    } else {
      return fail("unknown command " + Quoted(words[0]));
    }
    if (result.events.size() > kMaxScriptEvents)
      return fail("the script holds more than " + std::to_string(kMaxScriptEvents) + " events");
  }
  return result;
}

std::optional<std::string> LoadInputScript(const std::string& path, bool joystick_attached,
                                           std::vector<ScriptEvent>& events, std::string* text_out) {
  // Read with a bound, so that a directory, a device that never ends
  // (/dev/zero) or a huge file is a clear refusal rather than a crash or a
  // run out of memory. A pipe or a device is read like a file.
  auto refuse = [&](const std::string& reason) { return "cannot read the input script " + path + ": " + reason; };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return refuse(std::strerror(error));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return refuse(std::strerror(error));
    }
    if (n == 0) break;
    if (text.size() + size_t(n) > kMaxScriptBytes) {
      ::close(fd);
      return refuse("larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB");
    }
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  ParsedScript parsed = ParseInputScript(text);
  if (parsed.error) return path + ":" + std::to_string(parsed.error->line) + ": " + parsed.error->message;
  // A stick's position and buttons need a stick: one attached from the
  // start, or one the script plugs in first.
  bool stick = joystick_attached;
  for (const auto& e : parsed.events) {
    if (e.kind == ScriptEvent::Kind::JoyPlug && e.down) stick = true;
    if (!stick && (e.kind == ScriptEvent::Kind::Joy || e.kind == ScriptEvent::Kind::Button))
      return path + ":" + std::to_string(e.line) + ": joystick events need --joystick or an earlier 'joy plugged'";
  }
  events = std::move(parsed.events);
  if (text_out) *text_out = std::move(text);
  return std::nullopt;
}

void ScheduleInputScript(machine::Machine& m, const std::vector<ScriptEvent>& events,
                         std::function<void(const std::string& file)> shot, std::shared_ptr<const bool> stopped) {
  auto on_shot = std::make_shared<std::function<void(const std::string&)>>(std::move(shot));
  auto closed = std::make_shared<bool>(false);
  for (const ScriptEvent& e : events) {
    machine::Machine* machine = &m;
    std::function<void()> action;
    switch (e.kind) {
      case ScriptEvent::Kind::Press:
        action = [machine, key = e.key] { machine->host().PressKey(key.make, key.extended); };
        break;
      case ScriptEvent::Kind::Release:
        action = [machine, key = e.key] { machine->host().ReleaseKey(key.make, key.extended); };
        break;
      case ScriptEvent::Kind::Joy:
        action = [machine, x = e.x, y = e.y] { machine->host().MoveStick(x, y); };
        break;
      case ScriptEvent::Kind::Button:
        action = [machine, button = e.button, down = e.down] { machine->host().SetStickButton(button, down); };
        break;
      case ScriptEvent::Kind::Mouse:
        action = [machine, x = e.x, y = e.y] { machine->host().MoveMouse(x, y); };
        break;
      case ScriptEvent::Kind::MouseButton:
        action = [machine, button = e.button, down = e.down] { machine->host().SetMouseButton(button, down); };
        break;
      case ScriptEvent::Kind::JoyPlug:
        action = [machine, plugged = e.down] { machine->host().SetStickAttached(plugged); };
        break;
      case ScriptEvent::Kind::KeyBytes:
        action = [machine, bytes = e.bytes] { machine->host().SendKeyBytes(bytes); };
        break;
      case ScriptEvent::Kind::KeyRepeat:
        action = [machine, on = e.down] { machine->host().SetKeyRepeat(on); };
        break;
      case ScriptEvent::Kind::Close:
        // As the window's close box: the emergency exit, once.
        action = [closed] {
          if (*closed) return;
          *closed = true;
          frame::EndProgram(frame::kExitFatal);
        };
        break;
      case ScriptEvent::Kind::Shot:
        action = [on_shot, file = e.file] {
          if (*on_shot) (*on_shot)(file);
        };
        break;
    }
    if (stopped)
      action = [stopped, action = std::move(action)] {
        if (!*stopped) action();
      };
    m.scheduler.Schedule(e.at_ns, "input script", std::move(action));
  }
}

}  // namespace host

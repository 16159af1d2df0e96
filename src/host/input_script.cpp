/*
 * Turns the text of an input script into timed events and plays them on the virtual machine.
 * Parsing goes line by line: the first word picks a handler from a table, and the handler checks
 * its arguments and appends events stamped with a running clock, which only wait, tap, hold and
 * click move forward. The first bad line ends the parse and drops the events gathered so far.
 * Loading adds a bounded read and the check that stick events have a stick; scheduling then turns
 * each event into a closure that runs at its virtual time.
 */
#include "host/input_script.h"

#include <cctype>
#include <memory>

#include "files/files.h"
#include "frame/frame.h"
#include "hardware/pc_keys.h"
#include "host/host.h"
#include "host/printable.h"
#include "machine/host_side.h"
#include "machine/machine.h"

namespace host {

namespace {

// 50 ms of virtual time between the press and the release of a tap or click. The clock moves on by
// it too, so two taps in a row from 0 give events at 0, 50, 50 and 100 ms.
constexpr uint64_t kTapNs = 50'000'000;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Knows upper-case digits only, so callers pass their text through Upper first; -1 stands for any
// other character.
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
  // A point needs a digit after it: ".5" passes but "1." does not, unlike the seconds that
  // ParseDecimalSeconds takes.
  if (dot != std::string_view::npos && fraction.empty()) return std::nullopt;
  if (whole.size() > 1 || fraction.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = c - '0';
  }
  value *= 1000;
  // The weight, in thousandths, of the next decimal place: ".25" adds 2 * 100 and 5 * 10 to give
  // 250. The limit of three places means no digit is multiplied by a scale that has dropped to 0.
  int scale = 100;
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    value += (c - '0') * scale;
    scale /= 10;
  }
  // Checked before the sign is applied, so one test bounds both ends: "1.001" makes 1001 and is
  // refused, with or without a minus.
  if (value > 1000) return std::nullopt;
  return negative ? -value : value;
}

// Plain digits from 0 to max, no sign. The limit of five characters keeps the value below 100000,
// so it cannot overflow before it is compared with max; leading zeros count towards the five.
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

// Splits at blanks and tabs. The words are views into the caller's text, which must outlive them;
// what an event keeps of a word has to be copied.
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

// Ignores case, and wants at least one character before the suffix: "a.PNG" ends with ".png", but
// ".png" alone does not.
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && Upper(s.substr(s.size() - suffix.size())) == Upper(suffix);
}

// A word of the script in a message: a script can hold any byte, and the
// message goes to a terminal.
std::string Quoted(std::string_view word) { return "'" + PrintableScreenLine(word) + "'"; }

}  // namespace

// Tries the key table first, then a scan code in hex, with an E0 prefix for the extended keys:
// "0x48" gives make code 48h, and "0xE048" the same code with extended set. Case does not matter.
std::optional<ScriptKey> KeyByName(std::string_view name) {
  std::string upper = Upper(name);
  // The key table's names: the named keys, the letters and the digits.
  if (auto key = hw::PcKeyByName(&hw::PcKey::script, upper)) return *key;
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
    // Make codes fit in seven bits; on the keyboard's line bit 7 marks a release, so a value such
    // as 0x80 names no key. This also refuses a bare "0xE0", which is too short to count as a
    // prefix.
    if (value < 0x01 || value > 0x7F) return std::nullopt;
    return ScriptKey{uint8_t(value), extended};
  }
  return std::nullopt;
}

namespace {

constexpr const char* kPastTheEnd = "the script runs past 100000000 seconds";

// A line of the script as its command reads it: the words after the
// command, the script's clock, and the events so far.
struct ScriptLine {
  // Views into the script's text, good while its line is being run.
  std::vector<std::string_view> args;
  ScriptEvent event;  // at the clock, of this line
  // Refers to the parser's own clock, so time added by one line carries over to the lines after
  // it.
  uint64_t& clock;
  std::vector<ScriptEvent>& events;

  // Moves the clock, or returns false and leaves it as it was. The clock stays at or below
  // kMaxScriptNs, so the subtraction cannot wrap, whereas testing clock + ns could overflow for a
  // large ns.
  bool Advance(uint64_t ns) {
    if (ns > kMaxScriptNs - clock) return false;
    clock += ns;
    return true;
  }
  // Appends a copy stamped with the present clock. The event itself keeps its fields, so a command
  // that adds two events gives both the same key or button without setting it again.
  void Add(ScriptEvent::Kind kind) {
    event.kind = kind;
    event.at_ns = clock;
    events.push_back(event);
  }
  std::optional<std::string> Key(std::string_view word) {
    auto key = KeyByName(word);
    if (!key) return "unknown key " + Quoted(word);
    event.key = *key;
    return std::nullopt;
  }
};

// A command: nullopt, or the line's error.
using Command = std::optional<std::string> (*)(ScriptLine& line);

// Adds no event: its whole effect is that later lines are stamped with a later time.
std::optional<std::string> Wait(ScriptLine& line) {
  if (line.args.size() != 1) return "wait takes one number of seconds";
  auto ns = ParseDecimalSeconds(line.args[0]);
  if (!ns) return "bad number of seconds " + Quoted(line.args[0]);
  if (!line.Advance(*ns)) return kPastTheEnd;
  return std::nullopt;
}

std::optional<std::string> PressOrRelease(ScriptLine& line, ScriptEvent::Kind kind) {
  if (line.args.size() != 1) return "press and release take one key";
  if (auto error = line.Key(line.args[0])) return error;
  line.Add(kind);
  return std::nullopt;
}
std::optional<std::string> Press(ScriptLine& line) { return PressOrRelease(line, ScriptEvent::Kind::Press); }
std::optional<std::string> Release(ScriptLine& line) { return PressOrRelease(line, ScriptEvent::Kind::Release); }

// A press, then its release `length` later.
std::optional<std::string> PressFor(ScriptLine& line, uint64_t length) {
  line.Add(ScriptEvent::Kind::Press);
  // The press is already in the list when this fails; ParseInputScript clears the list on an
  // error, so no press is left without its release.
  if (!line.Advance(length)) return kPastTheEnd;
  line.Add(ScriptEvent::Kind::Release);
  return std::nullopt;
}

std::optional<std::string> Tap(ScriptLine& line) {
  if (line.args.size() != 1) return "tap takes one key";
  if (auto error = line.Key(line.args[0])) return error;
  return PressFor(line, kTapNs);
}

// The clock ends at the release: "hold A 1.5" begun at 2 s presses at 2 s, releases at 3.5 s, and
// the next line starts from there.
std::optional<std::string> Hold(ScriptLine& line) {
  if (line.args.size() != 2) return "hold takes a key and a number of seconds";
  if (auto error = line.Key(line.args[0])) return error;
  auto ns = ParseDecimalSeconds(line.args[1]);
  if (!ns) return "bad number of seconds " + Quoted(line.args[1]);
  return PressFor(line, *ns);
}

std::optional<std::string> Joy(ScriptLine& line) {
  constexpr const char* kUsage = "joy takes two positions from -1 to 1, or plugged or unplugged";
  if (line.args.size() == 1) {
    const std::string state = Upper(line.args[0]);
    if (state != "PLUGGED" && state != "UNPLUGGED") return kUsage;
    line.event.down = state == "PLUGGED";
    line.Add(ScriptEvent::Kind::JoyPlug);
    return std::nullopt;
  }
  if (line.args.size() != 2) return kUsage;
  auto x = ParseAxis(line.args[0]);
  auto y = ParseAxis(line.args[1]);
  if (!x) return "bad joystick position " + Quoted(line.args[0]) + " (-1 to 1, up to 3 places)";
  if (!y) return "bad joystick position " + Quoted(line.args[1]) + " (-1 to 1, up to 3 places)";
  // Thousandths of full deflection: "joy -0.5 1" stores -500 and 1000.
  line.event.x = *x;
  line.event.y = *y;
  line.Add(ScriptEvent::Kind::Joy);
  return std::nullopt;
}

// "1" or "2" and "down" or "up" of a stick's or the mouse's button.
std::optional<std::string> ButtonState(ScriptLine& line, std::string_view button, std::string_view state,
                                       const char* what) {
  // Comparing the text itself refuses forms such as "01", and makes the one-character conversion
  // below yield exactly 1 or 2.
  if (button != "1" && button != "2") return std::string("bad ") + what + " " + Quoted(button) + " (1 or 2)";
  const std::string upper = Upper(state);
  if (upper != "DOWN" && upper != "UP") return "bad button state " + Quoted(state) + " (down or up)";
  line.event.button = button[0] - '0';
  line.event.down = upper == "DOWN";
  return std::nullopt;
}

std::optional<std::string> Button(ScriptLine& line) {
  if (line.args.size() != 2) return "button takes 1 or 2 and down or up";
  if (auto error = ButtonState(line, line.args[0], line.args[1], "button")) return error;
  line.Add(ScriptEvent::Kind::Button);
  return std::nullopt;
}

std::optional<std::string> Mouse(ScriptLine& line) {
  // Tested before the count of words, because the button form has three arguments and the position
  // form two.
  if (!line.args.empty() && Upper(line.args[0]) == "BUTTON") {
    if (line.args.size() != 3) return "mouse button takes 1 or 2 and down or up";
    if (auto error = ButtonState(line, line.args[1], line.args[2], "mouse button")) return error;
    line.Add(ScriptEvent::Kind::MouseButton);
    return std::nullopt;
  }
  if (line.args.size() != 2) return "mouse takes a pixel column and row, or button and 1 or 2 and down or up";
  // Positions are pixels of the 320 by 200 screen, hence the highest column 319 and row 199.
  auto x = ParseInteger(line.args[0], 319);
  auto y = ParseInteger(line.args[1], 199);
  if (!x) return "bad pixel column " + Quoted(line.args[0]) + " (0 to 319)";
  if (!y) return "bad pixel row " + Quoted(line.args[1]) + " (0 to 199)";
  line.event.x = *x;
  line.event.y = *y;
  line.Add(ScriptEvent::Kind::Mouse);
  return std::nullopt;
}

std::optional<std::string> Click(ScriptLine& line) {
  if (line.args.size() != 1) return "click takes a mouse button, 1 or 2";
  if (line.args[0] != "1" && line.args[0] != "2") return "bad mouse button " + Quoted(line.args[0]) + " (1 or 2)";
  line.event.button = line.args[0][0] - '0';
  line.event.down = true;
  line.Add(ScriptEvent::Kind::MouseButton);
  if (!line.Advance(kTapNs)) return kPastTheEnd;
  line.event.down = false;
  line.Add(ScriptEvent::Kind::MouseButton);
  return std::nullopt;
}

std::optional<std::string> Shot(ScriptLine& line) {
  if (line.args.size() != 1) return "shot takes one file name";
  if (!EndsWith(line.args[0], ".png") && !EndsWith(line.args[0], ".raw"))
    return "shot needs a file ending in .png or .raw, not " + Quoted(line.args[0]);
  // Copied, because the argument is a view into text that may be gone when the shot is taken.
  // Words are split at blanks, so the name cannot hold one.
  line.event.file = std::string(line.args[0]);
  line.Add(ScriptEvent::Kind::Shot);
  return std::nullopt;
}

// The error text in Bytes states this figure too, so the two change together.
constexpr size_t kMaxLineBytes = 8;

// 0x00..0xFF.
std::optional<uint8_t> ParseByte(std::string_view word) {
  const std::string upper = Upper(word);
  // One or two digits after the prefix: "0x5" and "0x05" both give 5. Two digits reach 255 at
  // most, so the cast to a byte loses nothing.
  if (upper.size() < 3 || upper.size() > 4 || upper[0] != '0' || upper[1] != 'X') return std::nullopt;
  int value = 0;
  for (char c : std::string_view(upper).substr(2)) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + d;
  }
  return uint8_t(value);
}

// A host's own bytes on the keyboard's line (its key repeats), as a
// recording holds them.
std::optional<std::string> Bytes(ScriptLine& line) {
  if (line.args.empty() || line.args.size() > kMaxLineBytes) return "bytes takes 1 to 8 bytes such as 0xE0 0x48";
  for (std::string_view word : line.args) {
    auto byte = ParseByte(word);
    if (!byte) return "bad byte " + Quoted(word) + " (0x00 to 0xFF)";
    line.event.bytes.push_back(*byte);
  }
  line.Add(ScriptEvent::Kind::KeyBytes);
  return std::nullopt;
}

std::optional<std::string> Repeat(ScriptLine& line) {
  // A wrong number of words becomes an empty state, which fails the same test as a wrong word.
  const std::string state = line.args.size() == 1 ? Upper(line.args[0]) : "";
  if (state != "ON" && state != "OFF") return "repeat takes on or off";
  line.event.down = state == "ON";
  line.Add(ScriptEvent::Kind::KeyRepeat);
  return std::nullopt;
}

std::optional<std::string> Close(ScriptLine& line) {
  if (!line.args.empty()) return "close takes nothing";
  line.Add(ScriptEvent::Kind::Close);
  return std::nullopt;
}

// The script's commands, by their upper-case names.
constexpr std::pair<std::string_view, Command> kCommands[] = {
    {"WAIT", Wait},   {"PRESS", Press}, {"RELEASE", Release}, {"TAP", Tap},     {"HOLD", Hold},
    {"JOY", Joy},     {"BUTTON", Button}, {"MOUSE", Mouse},   {"CLICK", Click}, {"SHOT", Shot},
    {"BYTES", Bytes}, {"REPEAT", Repeat}, {"CLOSE", Close},
};

}  // namespace

// Gives either the events of the whole script or an error with its line number and no events.
// Events come out in time order, since the clock does not run backwards.
ParsedScript ParseInputScript(std::string_view text) {
  ParsedScript result;
  uint64_t clock = 0;
  int line_number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // A last line without a newline is still read; pos then lands on the end of the text and stops
    // the loop.
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++line_number;
    // The comment goes first, wherever the hash stands, even inside a word, so a file name cannot
    // hold one. The carriage return of a CR LF line is cut next, or it would stick to the last
    // word.
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto words = Words(line);
    if (words.empty()) continue;
    const std::string name = Upper(words[0]);
    Command command = nullptr;
    for (const auto& [known, run] : kCommands)
      if (known == name) command = run;
    std::optional<std::string> error;
    if (!command) {
      error = "unknown command " + Quoted(words[0]);
    } else {
      // Filled in member order: the arguments without the command's name, an empty event, then
      // references to the clock and the list that all lines share.
      ScriptLine parsed{{words.begin() + 1, words.end()}, {}, clock, result.events};
      parsed.event.line = line_number;
      parsed.event.at_ns = clock;
      error = command(parsed);
    }
    // Checked after the line has run. A command adds at most two events, so the list passes the
    // limit by no more than two before the script is refused; exactly kMaxScriptEvents is allowed.
    if (!error && result.events.size() > kMaxScriptEvents)
      error = "the script holds more than " + std::to_string(kMaxScriptEvents) + " events";
    if (error) {
      result.events = {};
      result.error = ScriptError{line_number, std::move(*error)};
      return result;
    }
  }
  return result;
}

std::optional<std::string> LoadInputScript(const std::string& path, bool joystick_attached,
                                           std::vector<ScriptEvent>& events, std::string* text_out) {
  // Read with the files library's bound, so that a directory, a device
  // that never ends (/dev/zero) or a huge file is a clear refusal rather
  // than a crash or a run out of memory. A pipe or a device is read like a
  // file, once its writer comes.
  std::string error;
  auto bytes = files::ReadInput(path, error, kMaxScriptBytes, /*wait_for_writer=*/true);
  if (!bytes) return "cannot read the input script " + path + ": " + error;
  std::string text(bytes->begin(), bytes->end());
  ParsedScript parsed = ParseInputScript(text);
  if (parsed.error) return path + ":" + std::to_string(parsed.error->line) + ": " + parsed.error->message;
  // A stick's position and buttons need a stick: one attached from the
  // start, or one the script plugs in first.
  bool stick = joystick_attached;
  // Follows the script's order, which is also time order. Unplugging does not clear the flag, so a
  // stick moved after "joy unplugged" is accepted as long as one was there before.
  for (const auto& e : parsed.events) {
    if (e.kind == ScriptEvent::Kind::JoyPlug && e.down) stick = true;
    if (!stick && (e.kind == ScriptEvent::Kind::Joy || e.kind == ScriptEvent::Kind::Button))
      return path + ":" + std::to_string(e.line) + ": joystick events need --joystick or an earlier 'joy plugged'";
  }
  // The outputs are written only here, after the last check, so a caller that gets an error finds
  // its events and text unchanged.
  events = std::move(parsed.events);
  if (text_out) *text_out = std::move(text);
  return std::nullopt;
}

// Each closure copies what it needs from its event, so the list may go once this returns, but the
// machine is held by plain pointer and must outlive the scheduled actions.
void ScheduleInputScript(machine::Machine& m, const std::vector<ScriptEvent>& events,
                         std::function<void(const std::string& file)> shot, std::shared_ptr<const bool> stopped) {
  // One callback shared by all the shots, rather than a copy in each closure.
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
          // The flag is shared by all the close events and set before the program is ended, so a
          // second close does nothing even if it comes while the first is still taking effect.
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
    // The flag is read when the event comes due, not now, so setting it later silences the events
    // still waiting. A null pointer means there is no such switch, and the actions go in
    // unwrapped.
    if (stopped)
      action = [stopped, action = std::move(action)] {
        if (!*stopped) action();
      };
    m.scheduler.Schedule(e.at_ns, "input script", std::move(action));
  }
}

}  // namespace host

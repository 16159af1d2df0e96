// The headless host's input script: one event a line, at exact virtual
// times counted from power-on. docs/input-script.md is its guide for users.
//
//   wait SECONDS        let that much virtual time pass (host::ParseDecimalSeconds)
//   press KEY           key down (its make code; E0h first for extended keys)
//   release KEY         key up (the break code)
//   tap KEY             press, 0.05 s later release; the script's clock moves on 0.05 s
//   hold KEY SECONDS    press, the keyboard's typematic repeat, release SECONDS
//                       later; the clock moves on SECONDS
//   joy X Y             joystick position, -1..1 on each axis, up to 3 places
//   joy unplugged       the stick pulled out: the port reads as nothing attached
//   joy plugged         the stick put back (or plugged in for the first time)
//   button N down|up    joystick button 1 or 2
//   mouse X Y           pointer to screen pixel X (0..319), Y (0..199)
//   mouse button N down|up
//                       mouse button 1 (left) or 2 (right), through the driver
//   click N             mouse button N down, 0.05 s later up; the clock moves
//                       on 0.05 s
//   shot FILE           the displayed screen now, FILE ending in .png or .raw
//                       (relative to the host's working directory, not --dir)
//   bytes B...          1 to 8 raw bytes on the keyboard's line (0x00..0xFF),
//                       as a host's own key repeat sends them
//   repeat on|off       the keyboard's typematic repeat on or off from now
//   close               the window closed: the program ends through its
//                       clean-up with exit code 255
//
// `#` starts a comment; blank lines are skipped. Commands and key names are
// matched without regard to case. KEY is a name (Esc, F1-F12, 0-9, A-Z,
// Enter, Space, Tab, Backspace, LCtrl, RCtrl, LShift, RShift, LAlt, RAlt, Up,
// Down, Left, Right, PageUp, PageDown, Home, End, Insert, Delete, KP0-KP9,
// KPEnter) or a make code such as 0x1C (01h..7Fh), or 0xE0 followed by one
// for an extended key (0xE048).
//
// A word the parser refuses is quoted in its message as the text screen is
// printed (control bytes and bytes from 80h as \xNN), so a script cannot
// drive the terminal it is run from.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hardware/pc_keys.h"

namespace machine {
class Machine;
}

namespace host {

// A key of the script: its make code (hardware/pc_keys.h).
using ScriptKey = hw::KeyMake;

struct ScriptEvent {
  enum class Kind { Press, Release, Joy, Button, Mouse, MouseButton, JoyPlug, Shot, KeyBytes, KeyRepeat, Close };
  uint64_t at_ns = 0;
  Kind kind = Kind::Press;
  int line = 0;
  ScriptKey key{};      // Press, Release
  int x = 0;            // Joy: thousandths (-1000..1000); Mouse: pixel column
  int y = 0;            // Joy: thousandths; Mouse: pixel row
  int button = 0;       // Button, MouseButton: 1 or 2
  bool down = false;    // Button, MouseButton; JoyPlug: plugged; KeyRepeat: on
  std::string file{};   // Shot
  std::vector<uint8_t> bytes{};  // KeyBytes
};

struct ScriptError {
  int line = 0;
  std::string message;
};

struct ParsedScript {
  std::vector<ScriptEvent> events;  // in time order
  std::optional<ScriptError> error;  // the first bad line; no events then
};

// The whole script, or the first line that is not one of the events above
// (or whose events go past kMaxScriptEvents).
ParsedScript ParseInputScript(std::string_view text);

std::optional<ScriptKey> KeyByName(std::string_view name);

// The script's clock may reach at most this far (about three years).
constexpr uint64_t kMaxScriptNs = 100'000'000ull * 1'000'000'000ull;

// The largest script read: far more than any hand-written or generated one.
constexpr size_t kMaxScriptBytes = 16u * 1024 * 1024;

// The most events a script may hold (a tap or a click is two). An hour of a
// key tapped every 0.1 s is 72000; each event takes some 270 bytes from
// parsing to the run's end, so a script at the bound takes about 270 MB,
// where 16 MB of taps (5.6 million events) took 1.5 GB.
constexpr size_t kMaxScriptEvents = 1'000'000;

// Reads and parses the script file; a message naming the file and the
// reason for a file that cannot be read (a directory, one larger than
// kMaxScriptBytes), or the file and line for a bad line, the event past
// kMaxScriptEvents, or joystick events without a stick (neither --joystick
// nor an earlier "joy plugged").
// The text read is kept in `text` where one is given (a recording's notes:
// a pipe cannot be read twice).
std::optional<std::string> LoadInputScript(const std::string& path, bool joystick_attached,
                                           std::vector<ScriptEvent>& events, std::string* text = nullptr);

// Schedules every event on the machine at its time. `shot` is called with
// the file name at each shot event. Where `stopped` is given, an event
// finding it true does nothing (a replay the player has taken over).
void ScheduleInputScript(machine::Machine& m, const std::vector<ScriptEvent>& events,
                         std::function<void(const std::string& file)> shot,
                         std::shared_ptr<const bool> stopped = nullptr);

}  // namespace host

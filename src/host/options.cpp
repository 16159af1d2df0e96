/*
 * Turns the command line into HostOptions and converts virtual time between text and nanoseconds.
 * ParseOptions walks the arguments once, left to right, storing its own in the structure and
 * passing the rest on to the program, and stops at the first bad one with a message. Whole numbers
 * go through one strict reader and seconds through another, so each branch adds only its own
 * range. No state is kept between calls and nothing is printed here: texts and errors are returned
 * to the caller.
 */
#include <filesystem>
#include <iostream>
#include <string_view>

#include "hardware/device_ports.h"
#include "host/host.h"
#include "host/input_script.h"

namespace host {

namespace {

// The one reader of the host's numbers: the digits of `base` and nothing
// else (no blank, sign or exponent; a hexadecimal number may begin with 0x),
// at most `max`.
bool ParseUnsigned(const std::string& text, unsigned long max, unsigned long& out, int base = 10) {
  // `out` is written only on success, so callers test the result before they read their number.
  // Leading zeros are accepted.
  std::string_view digits = text;
  // The size test leaves a bare "0x" in place, and its x is then refused as a digit.
  if (base == 16 && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits.remove_prefix(2);
  if (digits.empty()) return false;
  unsigned long value = 0;
  for (char c : digits) {
    // Setting bit 20h folds A-F onto a-f. The decimal test uses `c` itself, since the fold would
    // also turn control bytes 10h-19h into digits.
    const char lower = char(c | 0x20);
    const int digit = c >= '0' && c <= '9' ? c - '0' : base == 16 && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    // The bound is tested before multiplying, so no length of input can overflow. With max 576,
    // "577" arrives here with value 57 and digit 7: (576 - 7) / 10 is 56, so it is refused, while
    // "576" gives 57 and passes. Testing the digit against `max` first keeps the subtraction from
    // wrapping.
    if (digit < 0 || unsigned(digit) > max || value > (max - unsigned(digit)) / unsigned(base)) return false;
    value = value * unsigned(base) + unsigned(digit);
  }
  out = value;
  return true;
}

}  // namespace

// The ranges written out here, such as 1..576 and 2..15, are checked separately in ParseOptions,
// so a change to one needs the other.
std::string Usage() {
  return "usage: vorne-menu [HOST OPTIONS] [--] [PROGRAM ARGUMENTS]\n"
         "\n"
         "Runs the menu program on a virtual PC. Host options begin with --;\n"
         "everything else (such as -RUN) is the program's command line.\n"
         "\n"
         "  --headless          no window or sound; virtual time as fast as it goes\n"
         "  --dir DIR           the DOS current directory, alone (default: installed, the\n"
         "                      player's files in $XDG_DATA_HOME/vorne-menu over the\n"
         "                      installed data; otherwise the working directory)\n"
         "  --input FILE        an input script\n"
         "  --record FILE       write the session as an input script, to replay exactly\n"
         "  --replay FILE       play a recording back (in the window in real time, until\n"
         "                      a key of the player's takes over); headless as --input\n"
         "  --screenshot FILE   the displayed screen at the end of the run (.png or .raw)\n"
         "  --wav FILE          the sound card's output as a WAV file (headless)\n"
         "  --trace FILE        every port access, BIOS, DOS and driver call and interrupt\n"
         "  --heap-kb N         conventional memory for the program's heap (1..576, default 576)\n"
         "  --max-seconds N     stop the run after N virtual seconds, exit code 124\n"
         "                      (default 3600 headless, no bound in the window)\n"
         "  --joystick          attach a centred joystick to the game port\n"
         "  --no-mouse          no mouse driver\n"
         "  --sb-port HEX       Sound Blaster base port, clear of the PC's own ports\n"
         "                      (default: VORNE.CFG's SbPort where valid, else 220)\n"
         "  --sb-irq N          Sound Blaster interrupt line, 2..15\n"
         "                      (default: VORNE.CFG's SbIrq where 2..7, else 7)\n"
         "  --no-sb             no Sound Blaster\n"
         "  --fullscreen        start the window full screen (--windowed: not)\n"
         "  --scale N|fit       the window N x 320x240 (default fit: the largest to fit)\n"
         "  --smooth            filtered scaling that fills the window; --no-smooth (the\n"
         "                      default): whole multiples, sharp where a pixel is no block\n"
         "  --no-audio          no sound device (--sound: one)\n"
         "  --shot-as-shown     F12 saves the picture as the window shows it, 4:3\n"
         "                      (--shot-as-screen: the 320 x 200 screen, the default)\n"
         "  --stats             where the sound card is; in the window also the first\n"
         "                      frame, late frames and audio underruns (standard error)\n"
         "  --message TEXT      show TEXT in the window until a key or close (headless: print\n"
         "                      it), exit 0; the program does not run\n"
         "\n"
         "Window keys (never seen by the program): Alt+Enter or F11 full screen (kept\n"
         "for the next run), F12 screenshot (a PNG in $XDG_PICTURES_DIR, else the\n"
         "current directory). The window's settings are kept in\n"
         "$XDG_CONFIG_HOME/vorne-menu/window.conf; the options above override them.\n"
         "  --help, --version\n";
}

// Returns nothing on success. On an error the options set by earlier arguments stay set. Where an
// option or its opposite is repeated the later one wins, except for the script file, which may be
// given once.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, HostOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // The "--" itself is dropped and the rest goes through unread, after any program arguments
      // already collected: "-RUN -- --help" gives the program -RUN and --help.
      options.machine.arguments.insert(options.machine.arguments.end(), args.begin() + long(i) + 1, args.end());
      break;
    }
    // Only a leading "--" marks a host option, so "-RUN", a lone "-" and an empty argument all go
    // to the program in their order.
    if (a.rfind("--", 0) != 0) {
      options.machine.arguments.push_back(a);
      continue;
    }
    // An empty value is no value: "--wav ''" must not run without its file.
    auto value = [&](std::string& out) -> bool {
      // On failure neither `i` nor `out` changes. On success the next argument is consumed as it
      // stands, even if it begins with "--".
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      options.headless = true;
    } else if (a == "--help") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--dir") {
      if (!value(v)) return "--dir needs a directory";
      std::error_code ec;
      // The error_code form reports a path that cannot be examined as false instead of throwing.
      if (!std::filesystem::is_directory(v, ec)) return "--dir: " + v + " is not a directory";
      options.machine.dir = v;
      options.dir_given = true;
    } else if (a == "--input" || a == "--replay") {
      // Both options share input_path, so a second script would silently replace the first.
      if (!options.input_path.empty()) return "--input and --replay: one script a run";
      if (!value(options.input_path)) return a + " needs a file";
      options.replay = a == "--replay";
    } else if (a == "--record") {
      if (!value(options.record_path)) return "--record needs a file";
    } else if (a == "--screenshot") {
      if (!value(options.screenshot_path)) return "--screenshot needs a file";
    } else if (a == "--wav") {
      if (!value(options.wav_path)) return "--wav needs a file";
    } else if (a == "--trace") {
      if (!value(options.machine.trace_path)) return "--trace needs a file";
    } else if (a == "--heap-kb") {
      unsigned long n;
      // The order matters: `n` is uninitialised until ParseUnsigned succeeds, and zero lies within
      // its range, so it is refused apart.
      if (!value(v) || !ParseUnsigned(v, 576, n) || n == 0) return "--heap-kb takes a number from 1 to 576";
      options.machine.heap_kb = uint32_t(n);
    } else if (a == "--max-seconds") {
      std::optional<uint64_t> ns;
      if (value(v)) ns = ParseDecimalSeconds(v);
      // A missing value leaves `ns` empty and gets the same message as a malformed one. "0" and
      // "0.0" parse well but are refused here.
      if (!ns || *ns == 0) return "--max-seconds takes a number of seconds above 0, such as 30, 2.5 or .5";
      options.machine.time_limit_ns = *ns;
      options.max_seconds_given = true;
    } else if (a == "--joystick") {
      options.machine.joystick = true;
    } else if (a == "--no-mouse") {
      options.machine.mouse = false;
    } else if (a == "--no-sb") {
      options.machine.sound_blaster = false;
    } else if (a == "--sb-port") {
      unsigned long n;
      constexpr unsigned long kLastBase = hw::kLastSoundBlasterBase;
      if (!value(v) || !ParseUnsigned(v, kLastBase, n, 16))
        return "--sb-port takes a hexadecimal port such as 220 (at most " + machine::Hex(kLastBase, 4) + ")";
      // A card over the PC's own devices would hide them: with the
      // interrupt controller or the keyboard gone, not even Alt+Q works.
      uint16_t last = uint16_t(n + hw::kSoundBlasterPorts - 1);
      // A null result accepts the base. Otherwise the message names the device, with a single port
      // where its first and last are equal.
      if (const auto* device = hw::DeviceInPorts(uint16_t(n), last))
        return "--sb-port " + v + ": the card's ports " + machine::Hex(uint32_t(n), 3) + "-" + machine::Hex(last, 3) +
               " overlap the " + device->device + " (" + machine::Hex(device->first, 3) +
               (device->last != device->first ? "-" + machine::Hex(device->last, 3) : "") + ")";
      options.machine.sb_port = uint16_t(n);
      // Kept beside the value, which alone cannot tell a port asked for from the default.
      options.sb_port_given = true;
    } else if (a == "--sb-irq") {
      unsigned long n;
      // Lines 0 and 1 are wired to the timer and the keyboard; no card can
      // sit there.
      if (!value(v) || !ParseUnsigned(v, 15, n) || n < 2) return "--sb-irq takes a line from 2 to 15";
      options.machine.sb_irq = uint8_t(n);
      options.sb_irq_given = true;
    } else if (a == "--message") {
      if (!value(options.message)) return "--message needs a text";
      options.message_given = true;
    } else if (a == "--smooth") {
      options.smooth = true;
    } else if (a == "--no-smooth") {
      options.smooth = false;
    } else if (a == "--no-audio") {
      options.no_audio = true;
    } else if (a == "--sound") {
      options.no_audio = false;
    } else if (a == "--windowed") {
      options.fullscreen = false;
    } else if (a == "--shot-as-shown" || a == "--shot-as-screen") {
      options.shot_as_shown = a == "--shot-as-shown";
    } else if (a == "--stats") {
      options.stats = true;
    } else if (a == "--fullscreen") {
      options.fullscreen = true;
    } else if (a == "--scale") {
      unsigned long n;
      if (value(v) && v == "fit") {
        // Zero stands for "fit", which is why the number 0 is refused below.
        options.scale = 0;
        continue;
      }
      // `value` has already consumed the argument, so `v` is tested instead of calling it again,
      // which would swallow the next one.
      if (v.empty() || !ParseUnsigned(v, 16, n) || n == 0) return "--scale takes a number from 1 to 16, or fit";
      options.scale = int(n);
    } else {
      return "unknown option " + a;
    }
  }
  return std::nullopt;
}

std::optional<uint64_t> ParseDecimalSeconds(std::string_view text) {
  constexpr uint64_t kNsPerSecond = 1'000'000'000;
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // "5." and ".5" are both accepted, a lone "." or empty text is not. More than nine places are
  // refused, not rounded, even if the extra ones are zeros.
  if ((whole.empty() && fraction.empty()) || fraction.size() > 9) return std::nullopt;
  uint64_t seconds = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + uint64_t(c - '0');
    // Checked at every digit, so `seconds` never passes 100,000,000 by more than one step and
    // cannot overflow.
    if (seconds > kMaxScriptNs / kNsPerSecond) return std::nullopt;
  }
  uint64_t ns = 0;
  for (size_t i = 0; i < 9; ++i) {
    // Missing places are read as zeros, which scales the fraction to nanoseconds: ".5" becomes
    // 500000000.
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;  // a second point too
    ns = ns * 10 + uint64_t(c - '0');
  }
  // Compared by subtraction, so the sum is formed only once it is known to fit. Exactly 100000000
  // seconds passes; one nanosecond more does not.
  if (seconds * kNsPerSecond > kMaxScriptNs - ns) return std::nullopt;
  return seconds * kNsPerSecond + ns;
}

std::string VirtualSecondsText(uint64_t ns) {
  // Adding 1000000000 and dropping the leading 1 keeps the fraction's leading zeros. For
  // 2050000000 ns the remainder 50000000 gives "050000000", trimmed to "05", so the result is
  // "2.05".
  std::string fraction = std::to_string(1000000000 + ns % 1000000000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // A whole number of seconds gets no point. The text is exact, so ParseDecimalSeconds reads back
  // the same time up to its own bound.
  return std::to_string(ns / 1000000000) + (fraction.empty() ? "" : "." + fraction);
}

std::optional<std::string> CommandLineWarning(const machine::Options& options) {
  // Measured on the tail as CommandTail builds it, not on the separate arguments.
  const size_t tail_bytes = machine::CommandTail(options.arguments).size();
  // A tail of exactly the limit gives no warning, and past this return the subtraction below
  // cannot wrap.
  if (tail_bytes <= machine::kCommandTailBytes) return std::nullopt;
  return "the program's command line is " + std::to_string(tail_bytes) + " bytes, more than the " +
         std::to_string(machine::kCommandTailBytes) + " DOS passes on; the last " +
         std::to_string(tail_bytes - machine::kCommandTailBytes) + " are cut off";
}

}  // namespace host

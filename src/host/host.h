// The hosts: what connects the virtual PC to the world.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace files {
class WavWriter;
}

namespace host {

// Exit code of a host error (usage, a refused input script): never one the
// program itself uses.
constexpr int kHostError = 64;
// Exit code of a run stopped by --max-seconds.
constexpr int kTimeLimit = 124;

struct HostOptions {
  bool headless = false;
  bool help = false;
  bool version = false;
  machine::Options machine;
  std::string input_path;       // --input FILE
  std::string screenshot_path;  // --screenshot FILE
  std::string wav_path;         // --wav FILE
  std::string record_path;      // --record FILE: the session as an input script
  bool replay = false;          // --replay FILE: input_path is a recording to watch
  bool fullscreen = false;
  int scale = 0;                // 0: the largest integer scale that fits
  bool smooth = false;          // --smooth: filtered scaling that fills the window
  bool no_audio = false;        // --no-audio
  bool shot_as_shown = false;   // --shot-as-shown: F12 saves the picture as the window shows it
  bool stats = false;           // --stats: timing and audio figures on standard error
  bool dir_given = false;       // --dir: one directory, no overlay
  bool max_seconds_given = false;
  bool sb_port_given = false;   // --sb-port: the card there, whatever VORNE.CFG says
  bool sb_irq_given = false;    // --sb-irq
  bool message_given = false;   // --message TEXT: show the text, run no program
  std::string message;
};

// Parses the command line. Returns an error message for a usage error.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, HostOptions& options);
std::string Usage();

// DOS hands the program at most 126 bytes of command line; what runs past
// them is lost, -RUN too if it stood there. The warning every host gives
// then (without "vorne-menu: warning: "), or nullopt.
std::optional<std::string> CommandLineWarning(const machine::Options& options);

// Places the virtual Sound Blaster where the settings file the program will
// read says, before the machine starts: VORNE.CFG's SbPort and SbIrq as the
// DOS current directory (the player's over the installed data) holds them,
// each where it is a place for a card (ports clear of the PC's devices, a
// line from 2 to 7) and not overridden by --sb-port or --sb-irq. A missing
// file, or one too short to hold a field, leaves that field's default.
void PlaceSoundCard(HostOptions& options);
// Where the card is, for --stats and the messages: "220h, IRQ 7, DMA 1" or
// "none".
std::string SoundCardText(const machine::Options& options);

int RunHeadless(const HostOptions& options);
// What the headless host connects to the machine it has made: the runtime's
// standard error to ours, and the sound card's output stream, written to
// `wav` as it plays when that is open and otherwise dropped as it is
// played, so a long run holds no sound in memory.
void ConnectHeadless(machine::Machine& m, const HostOptions& options, files::WavWriter* wav = nullptr);
// The rest of the sound card's output stream into `wav`, then the file put
// in place; false with the reason in `error`.
bool FinishWav(machine::Machine& m, files::WavWriter& wav, std::string& error);
// The window host; returns -1 if it is not in this build.
int RunWindow(const HostOptions& options);

// Decimal seconds, as the input script's waits and holds, --max-seconds and
// the browser page's settings all take them, in nanoseconds: decimal digits
// with at most one point among them and at least one digit ("1", "1.5",
// ".5", "1."), up to nine places after the point, at most 100000000 seconds
// (kMaxScriptNs). No sign, blank, exponent or other character: nullopt.
std::optional<uint64_t> ParseDecimalSeconds(std::string_view text);

// A virtual time in seconds as the messages give it: no trailing zeros
// (8, 2.5, 0.001).
std::string VirtualSecondsText(uint64_t ns);

// Runs the program on `m` to its end and returns its exit code, adding the
// end check's findings to `report` as "end-check: ..." lines; when the
// machine's time limit comes first, kTimeLimit and a line that says so.
// A trace is then put in place; kHostError when it cannot be.
int RunProgramToEnd(machine::Machine& m, std::vector<std::string>& report);

// The non-blank lines of the text screen, trailing blanks cut.
std::vector<std::string> TextScreenLines(const machine::Machine& m);

int Main(int argc, char** argv);

}  // namespace host

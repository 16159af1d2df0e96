// The hosts: what connects the virtual PC to the world.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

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
  bool fullscreen = false;
  int scale = 0;                // 0: the largest integer scale that fits
  bool smooth = false;          // --smooth: filtered scaling that fills the window
  bool no_audio = false;        // --no-audio
  bool shot_as_shown = false;   // --shot-as-shown: F12 saves the picture as the window shows it
  bool stats = false;           // --stats: timing and audio figures on standard error
  bool dir_given = false;       // --dir: one directory, no overlay
  bool max_seconds_given = false;
};

// Parses the command line. Returns an error message for a usage error.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, HostOptions& options);
std::string Usage();

int RunHeadless(const HostOptions& options);
// What the headless host connects to the machine it has made: the runtime's
// standard error to ours, and the sound card's output stream, kept only when
// a WAV file is asked for and otherwise dropped as it is played, so a long
// run holds no sound in memory.
void ConnectHeadless(machine::Machine& m, const HostOptions& options);
// The sound card's output stream so far as an 8-bit unsigned mono WAV file.
bool WriteWav(machine::Machine& m, const std::string& path, std::string& error);
// The window host; returns -1 if it is not in this build.
int RunWindow(const HostOptions& options);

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

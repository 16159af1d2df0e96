// One run of the program as every host makes it: the input script read,
// the machine made and its trace opened, the script booked, the program
// run to its end, the report, the text screen and the end screenshot. The
// hosts differ only in what they connect to the machine (their frame,
// input and sound drains) and in where the lines go.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/input_script.h"
#include "host/recording.h"

namespace host {

struct SessionHooks {
  // Once the machine is made and its trace open, before the script is
  // booked: the host connects its drains (standard error, pacing, sound).
  std::function<void(machine::Machine& m)> connect;
  // A screenshot the input script asks for; null: the host takes none.
  std::function<void(machine::Machine& m, const std::string& file)> script_shot;
  // The end screenshot (--screenshot); null: the host takes none.
  std::function<bool(const machine::Machine& m, const std::string& path, std::string& error)> end_shot;
  // After the report, before the text screen's lines (mode 3 only; empty
  // otherwise) go out: the host's own end (the WAV file, the window's stop
  // screen), which may change the exit code.
  std::function<void(machine::Machine& m, int& code, const std::vector<std::string>& screen)> after_run;
  // Last, the exit code final: the host's figures.
  std::function<void(machine::Machine& m, int code)> finish;
  // Where the lines go. Unset: the report and the host's errors to
  // standard error ("vorne-menu: " before an error), the text screen
  // escaped to standard output.
  std::function<void(const std::string& line)> report_line;
  std::function<void(const std::string& line)> screen_line;
  std::function<void(const std::string& message)> error;

  // Recordings (host/recording.h): every run is watched by a recorder, which
  // writes the events to options.record_path when one is given, or hands
  // the recording's text to `recorded` when that is set (every run is then
  // recorded). A script that is a recording has its header compared with
  // this run (a warning where they differ) and its end with this run's
  // end, which the session reports through `error`.
  std::function<void(const std::string& text)> recorded;
  // Once connected: the recorder and the script's events (a host that ends
  // the program itself, or hands a replay over to the player).
  std::function<void(RunRecorder& recorder, const std::vector<ScriptEvent>& script)> watch;
  // Set: the script's events do nothing once it is true (a replay taken over).
  std::shared_ptr<const bool> script_stopped;
};

// Runs the program on a machine made with `machine_options` as `options`
// ask (their input script and end screenshot) and returns the exit code:
// kHostError for a refused script, a trace file that cannot be written or
// an end screenshot that cannot be.
int RunSession(const HostOptions& options, const machine::Options& machine_options, const SessionHooks& hooks);

}  // namespace host

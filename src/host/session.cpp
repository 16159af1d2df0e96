#include "host/session.h"

#include <iostream>

#include "formats/printable.h"
#include "host/input_script.h"
#include "machine/machine.h"

namespace host {

int RunSession(const HostOptions& options, const machine::Options& machine_options, const SessionHooks& hooks) {
  auto error = [&hooks](const std::string& message) {
    if (hooks.error)
      hooks.error(message);
    else
      std::cerr << "vorne-menu: " << message << "\n";
  };
  // A script with a bad line is refused before the machine starts; its
  // joystick events need a stick.
  std::vector<ScriptEvent> script;
  if (!options.input_path.empty()) {
    if (auto problem = LoadInputScript(options.input_path, machine_options.joystick, script)) {
      error(*problem);
      return kHostError;
    }
  }
  machine::Machine m(machine_options);
  if (!machine_options.trace_path.empty() && !m.tracing()) {
    error("cannot write the trace file " + machine_options.trace_path + ": " + m.trace.error());
    return kHostError;
  }
  if (hooks.connect) hooks.connect(m);
  ScheduleInputScript(m, script, [&m, &hooks](const std::string& file) {
    if (hooks.script_shot) hooks.script_shot(m, file);
  });

  std::vector<std::string> report;
  int code = RunProgramToEnd(m, report);
  for (const auto& line : report) {
    if (hooks.report_line)
      hooks.report_line(line);
    else
      std::cerr << line << "\n";
  }
  std::vector<std::string> screen;
  if (m.video.mode() == 3) screen = TextScreenLines(m);
  if (hooks.after_run) hooks.after_run(m, code, screen);
  for (const auto& line : screen) {
    if (hooks.screen_line)
      hooks.screen_line(line);
    else
      std::cout << formats::Printable(line) << "\n";
  }
  std::cout << std::flush;
  if (!options.screenshot_path.empty() && hooks.end_shot) {
    std::string problem;
    if (!hooks.end_shot(m, options.screenshot_path, problem)) {
      error(problem);
      code = kHostError;
    }
  }
  if (hooks.finish) hooks.finish(m, code);
  return code;
}

}  // namespace host

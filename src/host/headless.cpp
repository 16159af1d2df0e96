#include <cstdio>
#include <iostream>

#include "frame/frame.h"
#include "host/host.h"
#include "host/input_script.h"
#include "machine/screenshot.h"

namespace host {

std::vector<std::string> TextScreenLines(const machine::Machine& m) {
  std::vector<std::string> lines;
  for (int row = 0; row < machine::VideoBios::kRows; ++row) {
    std::string line;
    for (int column = 0; column < machine::VideoBios::kColumns; ++column) {
      uint8_t ch = m.video.TextChar(row, column);
      line.push_back(ch == 0 ? ' ' : char(ch));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

int RunHeadless(const HostOptions& options) {
  // A script with a bad line is refused before the machine starts.
  std::vector<ScriptEvent> script;
  if (!options.input_path.empty()) {
    if (auto error = LoadInputScript(options.input_path, options.machine.joystick, script)) {
      std::cerr << "vorne-menu: " << *error << "\n";
      return kHostError;
    }
  }
  machine::Machine m(options.machine);
  if (!options.machine.trace_path.empty() && !m.tracing()) {
    std::cerr << "vorne-menu: cannot write the trace file " << options.machine.trace_path << "\n";
    return kHostError;
  }
  m.standard_error_sink = [](std::string_view text) { std::cerr << text << std::flush; };
  ScheduleInputScript(m, script, [&m](const std::string& file) {
    std::string error;
    if (!machine::WriteScreenshot(m, file, error)) std::cerr << "vorne-menu: " << error << "\n";
  });

  int code;
  bool stopped = false;
  try {
    code = frame::RunProgram();
  } catch (const machine::TimeLimitReached&) {
    stopped = true;
    code = kTimeLimit;
    std::string fraction = std::to_string(1000000000 + options.machine.time_limit_ns % 1000000000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::cerr << "vorne-menu: the run reached its bound of " << options.machine.time_limit_ns / 1000000000
              << (fraction.empty() ? "" : "." + fraction) << " virtual seconds\n";
  }
  if (!stopped)
    for (const auto& line : m.EndCheck()) std::cerr << "end-check: " << line << "\n";
  if (m.video.mode() == 3)
    for (const auto& line : TextScreenLines(m)) std::cout << line << "\n";
  std::cout << std::flush;
  return code;
}

}  // namespace host

/*
 * Runs the program to its end or its virtual time bound and turns the outcome into an exit code,
 * collecting messages in the report; a trace that cannot be written replaces either code with
 * kHostError.
 */
#include "frame/frame.h"
#include "host/host.h"
#include "machine/machine.h"

namespace host {

int RunProgramToEnd(machine::Machine& m, std::vector<std::string>& report) {
  int code;
  try {
    code = frame::RunProgram();
    for (const auto& line : m.EndCheck()) report.push_back("end-check: " + line);
  } catch (const machine::TimeLimitReached&) {
    report.push_back("vorne-menu: the run reached its bound of " + VirtualSecondsText(m.options().time_limit_ns) +
                     " virtual seconds");
    code = kTimeLimit;
  }
  if (m.tracing() && !m.trace.Finish()) {
    report.push_back("vorne-menu: cannot write the trace file " + m.options().trace_path + ": " + m.trace.error());
    code = kHostError;
  }
  return code;
}

}  // namespace host

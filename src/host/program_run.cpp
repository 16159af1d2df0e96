#include "frame/frame.h"
#include "host/host.h"
#include "machine/machine.h"

namespace host {

int RunProgramToEnd(machine::Machine& m, std::vector<std::string>& report) {
  try {
    int code = frame::RunProgram();
    for (const auto& line : m.EndCheck()) report.push_back("end-check: " + line);
    return code;
  } catch (const machine::TimeLimitReached&) {
    report.push_back("vorne-menu: the run reached its bound of " + VirtualSecondsText(m.options().time_limit_ns) +
                     " virtual seconds");
    return kTimeLimit;
  }
}

}  // namespace host

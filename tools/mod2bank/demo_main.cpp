// vorne-demo-tune: writes the demo data set's menu tune as a ".mod" file.
//
//   vorne-demo-tune OUT.mod
//
// Exit 0 success, 1 the file cannot be written, 2 usage.
#include <iostream>
#include <string>

#include "demo_tune.h"
#include "standard_output.h"
#include "tool_files.h"

namespace {

constexpr const char* kUsage =
    "usage: vorne-demo-tune OUT.mod\n"
    "\n"
    "Writes the demo data set's menu tune as a four-channel module (31\n"
    "instruments, M.K., 8-bit samples), whole or not at all;\n"
    "'vorne-mod2bank' turns it into the menu's entry form.\n"
    "Exit status: 0 written, 1 the file cannot be written, 2 usage error.\n";

int Run(int argc, char** argv) {
  const std::string arg = argc > 1 ? argv[1] : "";
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 2 || (arg.size() > 1 && arg[0] == '-')) {
    std::cerr << kUsage;
    return 2;
  }
  const auto tune = mod2bank::DemoTune();
  std::string error;
  if (!tools::WriteWhole(arg, tune, {}, error)) {
    std::cerr << "vorne-demo-tune: " << arg << ": " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

// What the tool printed is its report: one that never reached standard
// output is a failure.
int main(int argc, char** argv) {
  tools::IgnoreFileSizeSignal();
  return tools::ExitAfterReport("vorne-demo-tune", Run(argc, argv));
}

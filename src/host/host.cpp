#include "host/host.h"

#include <iostream>

#include "host/files.h"

namespace host {

#ifndef VORNE_HAVE_SDL
// This build has no window host.
int RunWindow(const HostOptions&) { return -1; }
#endif

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  if (auto error = ParseOptions(args, options)) {
    std::cerr << "vorne-menu: " << *error << "\n\n" << Usage();
    return kHostError;
  }
  if (options.help) {
    std::cout << Usage();
    return 0;
  }
  if (options.version) {
    std::cout << "vorne-menu 0.1.0\n";
    return 0;
  }
  if (auto error = SetUpFiles(options)) {
    std::cerr << "vorne-menu: " << *error << "\n";
    return kHostError;
  }
  if (options.headless) return RunHeadless(options);
  int code = RunWindow(options);
  if (code < 0) {
    std::cerr << "vorne-menu: this build has no window host; run it with --headless\n";
    return kHostError;
  }
  return code;
}

}  // namespace host

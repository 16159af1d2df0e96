// vorne-mod2bank: converts a four-channel module to the ".4md" entry form.
//
//   vorne-mod2bank [--quiet] IN.mod OUT.4md
//
// The entry is written unpacked; `vorne-bank pack` puts it into a bank.
// What the conversion dropped or changed, and what plays differently from a
// tracker, is reported on standard output.
// Exit 0 success, 1 the module cannot be converted or a file failed, 2 usage.
#include <iostream>
#include <string>
#include <vector>

#include "convert.h"
#include "standard_output.h"
#include "tool_files.h"
#include "vorne_version.h"

namespace {

constexpr const char* kUsage =
    "usage: vorne-mod2bank [--quiet] IN.mod OUT.4md\n"
    "       vorne-mod2bank --help | --version\n"
    "\n"
    "Converts a four-channel module (31 instruments with M.K., M!K!, FLT4 or\n"
    "4CHN, or an old one with 15) into the menu's .4md entry form, written\n"
    "unpacked to OUT.4md; 'vorne-bank pack' puts it into a bank. One line per\n"
    "kind of change is reported on standard output: effects the menu does not\n"
    "play, dropped; Cxx above 40h set to 40h; F00 dropped; and what the menu\n"
    "plays differently from a tracker, kept. --quiet leaves the report out.\n"
    "\n"
    "The result is checked with the menu's own module decoder: a module the\n"
    "menu would refuse is not written. OUT.4md is written whole or not at all.\n"
    "Exit status: 0 written, 1 the module cannot be converted or a file\n"
    "failed, 2 usage error.\n";

int Usage(const std::string& message) {
  std::cerr << "vorne-mod2bank: " << message << "\n" << kUsage;
  return 2;
}

int Run(int argc, char** argv) {
  std::vector<std::string> files;
  bool quiet = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      std::cout << kUsage;
      return 0;
    } else if (!options_done && arg == "--version") {
      std::cout << "vorne-mod2bank " VORNE_VERSION "\n";
      return 0;
    } else if (!options_done && arg == "--quiet") {
      quiet = true;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return Usage("needs a module and an output file");
  std::string error;
  auto mod = tools::ReadInput(files[0], error);
  if (!mod) {
    std::cerr << "vorne-mod2bank: " << files[0] << ": " << error << "\n";
    return 1;
  }
  std::vector<uint8_t> entry;
  mod2bank::Report report;
  if (!mod2bank::Convert(*mod, entry, report, error)) {
    std::cerr << "vorne-mod2bank: " << files[0] << ": " << error << "\n";
    return 1;
  }
  if (!tools::WriteWhole(files[1], entry, {}, error)) {
    std::cerr << "vorne-mod2bank: " << files[1] << ": " << error << "\n";
    return 1;
  }
  if (!quiet)
    for (const auto& line : report.Lines()) std::cout << line << "\n";
  return 0;
}

}  // namespace

// What the tool printed is its report: one that never reached standard
// output is a failure.
int main(int argc, char** argv) {
  tools::IgnoreFileSizeSignal();
  return tools::ExitAfterReport("vorne-mod2bank", Run(argc, argv));
}

// vorne-mod2bank: converts a four-channel module to the ".4md" entry form.
//
//   vorne-mod2bank [--quiet] IN.mod OUT.4md
//
// The entry is written unpacked; `vorne-bank pack` puts it into a bank.
// What the conversion dropped or changed is reported on standard output.
// Exit 0 success, 1 the module cannot be converted or a file failed, 2 usage.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "convert.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool quiet = false;
  if (!args.empty() && args[0] == "--quiet") {
    quiet = true;
    args.erase(args.begin());
  }
  if (args.size() != 2) {
    std::cerr << "usage: vorne-mod2bank [--quiet] IN.mod OUT.4md\n";
    return 2;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::cerr << "vorne-mod2bank: cannot read " << args[0] << "\n";
    return 1;
  }
  std::vector<uint8_t> mod((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> entry;
  mod2bank::Report report;
  std::string error;
  if (!mod2bank::Convert(mod, entry, report, error)) {
    std::cerr << "vorne-mod2bank: " << args[0] << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(entry.data()), std::streamsize(entry.size()));
  out.close();
  if (!out) {
    std::cerr << "vorne-mod2bank: cannot write " << args[1] << "\n";
    return 1;
  }
  if (!quiet)
    for (const auto& line : report.Lines()) std::cout << line << "\n";
  return 0;
}

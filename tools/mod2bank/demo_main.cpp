// vorne-demo-tune: writes the demo data set's menu tune as a ".mod" file.
//
//   vorne-demo-tune OUT.mod
//
// Exit 0 success, 1 the file cannot be written, 2 usage.
#include <fstream>
#include <iostream>

#include "demo_tune.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vorne-demo-tune OUT.mod\n";
    return 2;
  }
  auto tune = mod2bank::DemoTune();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(tune.data()), std::streamsize(tune.size()));
  out.close();
  if (!out) {
    std::cerr << "vorne-demo-tune: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}

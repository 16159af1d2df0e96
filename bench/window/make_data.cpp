// Writes the tests' minimal data set into a directory, for the window
// benchmark when the build has no demo data set.
#include <cstdio>
#include <filesystem>

#include "support/dataset.h"

int main(int argc, char** argv) {
  if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
    std::fprintf(stderr, "usage: vorne-bench-data DIR (an existing directory)\n");
    return 2;
  }
  test::MinimalDataSet().Install(argv[1]);
  return 0;
}

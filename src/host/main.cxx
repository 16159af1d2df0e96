/*
 * Sets up file-size signal handling, then hands over to host::Main.
 */
#include "host/host.h"
#include "tool_files.h"

int main(int argc, char** argv) {
  tools::IgnoreFileSizeSignal();
  return host::Main(argc, argv);
}

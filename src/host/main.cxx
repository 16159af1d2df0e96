#include "host/host.h"
#include "files/files.h"

int main(int argc, char** argv) {
  files::IgnoreFileSizeSignal();
  return host::Main(argc, argv);
}

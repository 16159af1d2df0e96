// The window module's two entry points, which the program looks up by name
// (host/window_module.h); the rest of the module is the sdl_ sources, and
// what they call of the host, the machine and the program the program
// itself provides.
#include "host/host.h"
#include "host/message.h"
#include "host/window.h"

extern "C" {
[[gnu::visibility("default")]] int vorne_window_run(const host::HostOptions& options) {
  return host::RunWindow(options);
}
[[gnu::visibility("default")]] int vorne_window_message(const host::HostOptions& options) {
  return host::ShowMessageWindow(options, host::WindowHooks{});
}
}

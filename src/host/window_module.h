// The window host is a module of its own (vorne-menu-window.so, the sdl_
// sources), which the program loads only when it opens a window: a headless
// run, --help and --version load none of SDL's libraries (sound servers, X11,
// Wayland, D-Bus, ...), and so start as fast as a build without the window.
//
// The module sits beside the program in a build tree and in the program's
// private library folder once installed; it is found from the program's own
// path, never from the environment.
#pragma once
#include "host/host.h"

namespace host {

// RunWindow and ShowMessageWindow through the module: -1 where this build
// has no window host or the module cannot be loaded (said on standard
// error).
int RunWindowModule(const HostOptions& options);
int ShowMessageWindowModule(const HostOptions& options);

}  // namespace host

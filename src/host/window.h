// The window host: the machine in real time in an SDL window, with sound,
// keyboard, gamepad and mouse.
#pragma once
#include <cstdint>
#include <functional>

#include "host/host.h"
#include "host/picture.h"

namespace host {

// Additions to a window run, for tests: `before_start` once the window
// host's libraries are up, before it looks for gamepads and makes the
// machine (a virtual gamepad attached there is found like a real one);
// `each_frame` in every paced frame, after the host has taken its input and
// before it presents. `each_frame` may end the program (frame::EndProgram).
// `presents`, when given, holds the number of frames presented so far.
struct WindowHooks {
  std::function<void()> before_start;
  std::function<void(machine::Machine& m, uint64_t frame)> each_frame;
  uint64_t* presents = nullptr;
};

int RunWindow(const HostOptions& options, const WindowHooks& hooks);

// SDL's video on the desktop's display (X11 or Wayland), never on a driver
// that shows nothing; false when there is none.
bool InitWindowVideo();

}  // namespace host

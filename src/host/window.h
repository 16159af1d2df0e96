// The window host: the machine in real time in an SDL window, with sound,
// keyboard, gamepad and mouse.
#pragma once
#include <cstdint>
#include <functional>

#include "host/host.h"

namespace host {

// Additions to a window run, for tests: `before_start` once the window
// host's libraries are up, before it looks for gamepads and makes the
// machine (a virtual gamepad attached there is found like a real one);
// `each_frame` in every paced frame, after the host has taken its input and
// before it presents. `each_frame` may end the program (frame::EndProgram).
struct WindowHooks {
  std::function<void()> before_start;
  std::function<void(machine::Machine& m, uint64_t frame)> each_frame;
};

int RunWindow(const HostOptions& options, const WindowHooks& hooks);

// SDL's video on the desktop's display (X11 or Wayland), never on a driver
// that shows nothing; false when there is none.
bool InitWindowVideo();

// The window's picture for a displayed frame of `width` in an output of
// out_width x out_height pixels: 4:3, centred; with `whole` the largest
// whole multiple of width x width*3/4 that fits (when one does), else as
// large as fits.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PictureRect FitPicture(int width, int out_width, int out_height, bool whole);

}  // namespace host

// The window host: the machine in real time in an SDL window, with sound,
// keyboard, gamepad and mouse.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "host/host.h"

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

// The window's picture for a displayed frame of `width` in an output of
// out_width x out_height pixels: 4:3, centred; with `whole` the largest
// whole multiple of width x width*3/4 that fits (when one does), else as
// large as fits.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PictureRect FitPicture(int width, int out_width, int out_height, bool whole);

// How a frame of frame_w x frame_h goes to a picture of pic_w x pic_h:
// nearest where every pixel becomes a block of whole size (the picture is
// then exact), sharp otherwise (nearest to whole multiples of the frame at
// least the picture's size, then filtered to it: at 3.6 rows a pixel every
// row is 3.6 high, with one blended row between two, where nearest alone
// makes rows of 3 and 4); `smooth` filters the frame straight to the
// picture.
struct Scaling {
  bool linear = false;
  bool sharp = false;
  int prescale_x = 1, prescale_y = 1;  // sharp: the whole multiples
};
Scaling ChooseScaling(int frame_w, int frame_h, int pic_w, int pic_h, bool smooth);

// The window's icon: the rectangles of dist/vorne-menu.svg (64 x 64), back
// to front; its rounded corners are square here.
struct IconRect {
  int x, y, w, h;
  uint32_t rgb;
};
std::span<const IconRect> IconRects();

}  // namespace host

// Where the window's picture goes, and where the pointer points on it:
// pure rules of sizes, shared by the window host and the message window,
// and the window's icon.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace host {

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

// The mouse driver's pixel (0..319, 0..199) under the pointer at
// window_x, window_y of a window win_w x win_h in points whose output is
// out_w x out_h pixels (more on a high-density screen), showing a frame of
// `frame_width` as FitPicture places it (`whole` as there); a pointer
// beside the picture is at its nearest edge. Nullopt where there is no
// picture (an output of no pixels).
struct PointerPixel {
  int x = 0, y = 0;
  bool operator==(const PointerPixel&) const = default;
};
std::optional<PointerPixel> PointerOnPicture(int window_x, int window_y, int win_w, int win_h, int out_w, int out_h,
                                             int frame_width, bool whole);

}  // namespace host

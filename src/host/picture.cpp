/*
 * Computes where a 4:3 picture lies in an output, how a frame is scaled to it, and which mouse
 * pixel a window position means. PointerOnPicture calls FitPicture, so pointer and picture agree
 * as long as both get the same sizes and `whole`.
 */
#include "host/picture.h"

#include <algorithm>

namespace host {

PictureRect FitPicture(int width, int out_width, int out_height, bool whole) {
  const int base_w = width;
  const int base_h = width * 3 / 4;
  PictureRect r;
  // For width 320 in 1920x1080 this is min(6, 4), giving 1280x960; 0 falls through to the fitted
  // sizes.
  int n = whole ? std::min(out_width / base_w, out_height / base_h) : 0;
  if (n >= 1) {
    r.w = base_w * n;
    r.h = base_h * n;
  } else if (int64_t(out_width) * 3 <= int64_t(out_height) * 4) {
    r.w = out_width;
    r.h = out_width * 3 / 4;
  } else {
    // Height is the limit here: 1920x1080 gives 1440x1080 with x = 240.
    r.h = out_height;
    r.w = out_height * 4 / 3;
  }
  r.x = (out_width - r.w) / 2;
  r.y = (out_height - r.h) / 2;
  return r;
}

Scaling ChooseScaling(int frame_w, int frame_h, int pic_w, int pic_h, bool smooth) {
  Scaling s;
  if (smooth) {
    s.linear = true;
    return s;
  }
  if (frame_w <= 0 || frame_h <= 0 || (pic_w % frame_w == 0 && pic_h % frame_h == 0)) return s;
  s.sharp = true;
  // Rounds up: 320x200 to 1440x1080 gives 5 and 6.
  s.prescale_x = std::max(1, (pic_w + frame_w - 1) / frame_w);
  s.prescale_y = std::max(1, (pic_h + frame_h - 1) / frame_h);
  return s;
}

std::span<const IconRect> IconRects() {
  static constexpr IconRect kRects[] = {
      {2, 6, 60, 46, 0x202040},  {6, 10, 52, 38, 0x000010}, {12, 15, 40, 5, 0x5050c0}, {12, 23, 40, 5, 0xf0d040},
      {12, 31, 40, 5, 0x5050c0}, {12, 39, 40, 5, 0x5050c0}, {24, 52, 16, 4, 0x404060}, {16, 56, 32, 3, 0x404060},
  };
  return kRects;
}

std::optional<PointerPixel> PointerOnPicture(int window_x, int window_y, int win_w, int win_h, int out_w, int out_h,
                                             int frame_width, bool whole) {
  // Window points become output pixels first, since the picture is measured in pixels.
  const int x = int(int64_t(window_x) * out_w / std::max(win_w, 1));
  const int y = int(int64_t(window_y) * out_h / std::max(win_h, 1));
  const PictureRect r = FitPicture(frame_width, out_w, out_h, whole);
  if (r.w <= 0 || r.h <= 0) return std::nullopt;
  return PointerPixel{std::clamp(int(int64_t(x - r.x) * 320 / r.w), 0, 319),
                      std::clamp(int(int64_t(y - r.y) * 200 / r.h), 0, 199)};
}

}  // namespace host

// The window set-up the window host and the message window share: SDL's
// video on the desktop's display, the window at its scale, and a displayed
// frame into a streaming texture.
#pragma once
#include <SDL.h>

#include "machine/vga.h"

namespace host {

// A window of 320 x 240 times `scale` (0: the largest whole multiple that
// fits the desktop, with room left for the window's frame), resizable and
// never smaller than 320 x 240, with `extra_flags`; null on failure
// (SDL_GetError says why).
SDL_Window* OpenHostWindow(int scale, Uint32 extra_flags);

// Copies `frame` into `texture` (ARGB8888, the frame's size), the
// renderers' own pixel format, so that scaling is a plain copy; false when
// the texture cannot be locked.
bool CopyFrame(SDL_Texture* texture, const machine::DisplayedFrame& frame);

}  // namespace host

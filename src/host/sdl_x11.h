// What the window host asks the X server itself, where SDL does not say:
// the window's real size, and a lost connection. SDL loads Xlib privately,
// so its functions are reached through the library SDL has loaded; under
// another video driver these do nothing.
#pragma once
#include <SDL.h>

#include <optional>

namespace host {

// Calls `lost` when the connection to the X server breaks (the server
// stopped, the session ended). `lost` must not return: Xlib would end the
// process with 1. The handler is the process's, for every display.
void OnDisplayLost(int (*lost)(void* display));

struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};
// The size the X server gives `window` now, which is not SDL's idea of it
// when a full-screen request was not honoured (no window manager); nothing
// under another driver.
std::optional<WindowSize> RealWindowSize(SDL_Window* window);

}  // namespace host

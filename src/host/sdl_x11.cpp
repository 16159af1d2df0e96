/*
 * Finds two Xlib functions by name at run time and calls them through pointer types declared here
 * with plain void pointers. Both entry points check the video driver first and give up quietly
 * when a lookup fails.
 */
#include "host/sdl_x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <string_view>

namespace host {

namespace {

bool X11Driver() {
  // Null until SDL's video is initialised, so a handler asked for before then is silently not
  // installed.
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::string_view(driver) == "x11";
}

// A function of the Xlib SDL has loaded, or null.
void* XlibFunction(const char* name) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so no second Xlib is
  // brought in.
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!x11) return nullptr;
  void* f = ::dlsym(x11, name);
  ::dlclose(x11);  // SDL keeps it loaded
  return f;
}

}  // namespace

void OnDisplayLost(int (*lost)(void* display)) {
  if (!X11Driver()) return;
  using SetHandler = int (*(*)(int (*)(void*)))(void*);
  if (auto set = reinterpret_cast<SetHandler>(XlibFunction("XSetIOErrorHandler"))) set(lost);
}

std::optional<WindowSize> RealWindowSize(SDL_Window* window) {
  if (!X11Driver()) return std::nullopt;
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct's layout, and the query fails without it.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  using GetGeometry = int (*)(void*, unsigned long, unsigned long*, int*, int*, unsigned*, unsigned*, unsigned*,
                              unsigned*);
  auto get = reinterpret_cast<GetGeometry>(XlibFunction("XGetGeometry"));
  if (!get) return std::nullopt;
  unsigned long root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  // Asks the server and waits for its reply; zero means failure. The width and height exclude the
  // border.
  if (!get(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) return std::nullopt;
  return WindowSize{int(w), int(h)};
}

}  // namespace host

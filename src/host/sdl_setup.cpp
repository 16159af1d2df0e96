/*
 * Starts SDL's video, opens the host's window and fills textures from displayed frames.
 * InitWindowVideo has to succeed before OpenHostWindow; the caller owns the window and shuts SDL
 * down.
 */
#include "host/sdl_setup.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "host/window.h"

namespace host {

// SDL falls back on drivers that show nothing (offscreen, dummy) when there
// is no display; unless the user names a driver, only a desktop's will do.
bool InitWindowVideo() {
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen)
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  const std::pair<const char*, const char*> desktops[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};
  for (const auto& [variable, driver] : desktops) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    // Undoes the failed start so that the next driver begins afresh.
    SDL_Quit();
  }
  return false;
}

SDL_Window* OpenHostWindow(int scale, Uint32 extra_flags) {
  if (scale == 0) {
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    // The margins leave room around the window: 1920 x 1040 usable gives min(5, 4) = 4, so 1280 x
    // 960. If the bounds query fails, 640 x 480 gives 1.
    scale = std::max(1, std::min((usable.w - 32) / 320, (usable.h - 64) / 240));
  }
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | extra_flags;
  SDL_Window* window =
      SDL_CreateWindow("vorne-menu", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags);
  if (window) SDL_SetWindowMinimumSize(window, 320, 240);
  return window;
}

bool CopyFrame(SDL_Texture* texture, const machine::DisplayedFrame& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  const uint8_t* rgb = frame.rgb.data();
  for (int y = 0; y < frame.height; ++y) {
    // Rows step by the pitch, which may exceed width x 4, while the source is packed; the texture
    // must be ARGB8888 and no smaller than the frame.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
    for (int x = 0; x < frame.width; ++x, rgb += 3) row[x] = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
  }
  SDL_UnlockTexture(texture);
  return true;
}

}  // namespace host

// The message screen in a window: the PC's text screen, drawn by the
// machine's own VGA, so it looks like the program's own stop screens.
#include <SDL.h>

#include <iostream>

#include "host/message.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace host {

namespace {

constexpr uint8_t kTextAttribute = 0x07;  // light grey on black
constexpr uint8_t kPromptAttribute = 0x0F;
constexpr char kPrompt[] = "Press a key to go on.";

void Draw(SDL_Renderer* renderer, SDL_Texture* texture, const machine::DisplayedFrame& frame, bool smooth) {
  void* pixels = nullptr;
  int pitch = 0;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    const uint8_t* rgb = frame.rgb.data();
    for (int y = 0; y < frame.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
      for (int x = 0; x < frame.width; ++x, rgb += 3) row[x] = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
    SDL_UnlockTexture(texture);
  }
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
  // The text screen fills the 4:3 picture as the menu's screen does.
  const PictureRect r = FitPicture(320, out_w, out_h, !smooth);
  SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_RenderCopy(renderer, texture, nullptr, &dst);
  SDL_RenderPresent(renderer);
}

}  // namespace

int ShowMessageWindow(const HostOptions& options, const WindowHooks& hooks) {
  if (!InitWindowVideo()) {
    std::cerr << "vorne-menu: no X11 or Wayland display to open a window on; run it with --headless\n";
    return kHostError;
  }
  struct Quit {
    ~Quit() { SDL_Quit(); }
  } quit;
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (hooks.before_start) hooks.before_start();
  machine::Options machine_options;
  machine_options.sound_blaster = false;
  machine::Machine m(machine_options);
  m.video.SetMode(3);
  const std::vector<std::string> rows = MessageRows(options.message);
  for (size_t row = 0; row < rows.size(); ++row)
    m.video.WriteString(uint8_t(row), 0, kTextAttribute, reinterpret_cast<const uint8_t*>(rows[row].data()),
                        rows[row].size());
  m.video.WriteString(machine::VideoBios::kRows - 1, 1, kPromptAttribute, reinterpret_cast<const uint8_t*>(kPrompt),
                      sizeof kPrompt - 1);
  m.video.SetCursor(machine::VideoBios::kRows, 0);  // off the screen
  const machine::DisplayedFrame frame = machine::DisplayFrame(m);

  int scale = options.scale;
  if (scale == 0) {
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = std::max(1, std::min((usable.w - 32) / 320, (usable.h - 64) / 240));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window =
      SDL_CreateWindow("vorne-menu", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (renderer) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, options.smooth ? "linear" : "nearest");
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                      frame.width, frame.height)
                                  : nullptr;
  int code = 0;
  if (!texture) {
    std::cerr << "vorne-menu: cannot open a window: " << SDL_GetError() << "\n";
    code = kHostError;
  } else {
    SDL_SetWindowMinimumSize(window, 320, 240);
    Draw(renderer, texture, frame, options.smooth);
    // A key held from before (the one that chose in the menu) is no answer:
    // only a press in this window counts.
    for (bool done = false; !done;) {
      SDL_Event e;
      if (!SDL_WaitEvent(&e)) break;
      switch (e.type) {
        case SDL_QUIT:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_CONTROLLERBUTTONDOWN: done = true; break;
        case SDL_KEYDOWN: done = !e.key.repeat; break;
        case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(e.cdevice.which); break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
          else Draw(renderer, texture, frame, options.smooth);
          break;
        default: break;
      }
    }
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  return code;
}

}  // namespace host

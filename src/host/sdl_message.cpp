// The message screen in a window: the PC's text screen, drawn by the
// machine's own VGA, so it looks like the program's own stop screens.
#include <SDL.h>

#include <iostream>

#include "host/message.h"
#include "host/sdl_setup.h"
#include "host/window.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace host {

namespace {

constexpr uint8_t kTextAttribute = 0x07;  // light grey on black
constexpr uint8_t kPromptAttribute = 0x0F;
constexpr char kPrompt[] = "Press a key to go on.";

void Draw(SDL_Renderer* renderer, SDL_Texture* texture, const machine::DisplayedFrame& frame, bool smooth) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  CopyFrame(texture, frame);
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

  SDL_Window* window = OpenHostWindow(options.scale, options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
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

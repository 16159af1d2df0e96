// The window host's screenshots: F12's picture under a fresh name in the
// pictures directory, and the input script's shot of what the window shows.
#include <ctime>
#include <filesystem>
#include <iostream>

#include "files/files.h"
#include "files/png.h"
#include "host/files.h"
#include "host/printable.h"
#include "host/screenshot.h"
#include "host/sdl_window_host.h"
#include "machine/vga.h"

namespace host {

void WindowHost::SaveScreenshot() {
  std::filesystem::path dir = install::PicturesDirectory();
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::vector<uint8_t> png;
  if (options_.shot_as_shown) {
    png = ShownPicture();
  } else if (machine::DisplayedFrame frame = machine::DisplayFrame(*m_);
             !files::EncodePng(frame.width, frame.height, frame.rgb, png)) {
    png.clear();
  }
  // Written whole under a name no file has: an earlier picture (or a link,
  // or anything else of that name) is never replaced. The picture gets the
  // permissions any new file of the user's gets.
  files::WriteRules rules;
  rules.never_replace = true;
  for (int n = 1; !png.empty() && n < 1000; ++n) {
    std::string name = std::string("vorne-menu-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    std::filesystem::path target = dir / name;
    std::string error;
    if (files::WriteWhole(target.string(), png, rules, error)) {
      std::cerr << "vorne-menu: screenshot saved to " << target.string() << "\n";
      return;
    }
    if (error != "exists already") break;
  }
  std::cerr << "vorne-menu: cannot save a screenshot in " << dir.string() << "\n";
}

std::vector<uint8_t> WindowHost::ShownPicture() {
  // The picture as the window shows it now: its 4:3 rectangle, at the
  // window's size, without the black around it.
  UpdateTexture();
  Draw();
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  PictureRect r = FitPicture(frame_w_ ? frame_w_ : 320, out_w, out_h, !options_.smooth);
  std::vector<uint8_t> rgb(size_t(r.w) * r.h * 3);
  std::vector<uint8_t> png;
  SDL_Rect area{r.x, r.y, r.w, r.h};
  if (r.w <= 0 || r.h <= 0 || SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGB24, rgb.data(), r.w * 3) != 0 ||
      !files::EncodePng(r.w, r.h, rgb, png))
    png.clear();
  return png;
}

void WindowHost::WindowShot(const std::string& file) {
  // What the window shows at this moment, at the window's size.
  UpdateTexture();
  Draw();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  std::vector<uint8_t> png;
  std::string error = "cannot read the window's pixels";
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0 ||
      !files::EncodePng(w, h, rgb, png) || !files::WriteWhole(file, png, files::WriteRules{}, error))
    std::cerr << "vorne-menu: " << PrintableScreenLine("cannot write " + file + ": " + error) << "\n";
  Present();
}

}  // namespace host

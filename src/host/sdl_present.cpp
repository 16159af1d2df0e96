// The window host's picture: the displayed frame through the DAC's colours
// into textures, scaled into the window, and presented only when there is
// something new to show.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "host/picture.h"
#include "host/sdl_window_host.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace host {

// A streaming texture of width x height in `texture`, made anew (and
// `stale`) when its size is not that; false when there is none.
bool WindowHost::MakeTexture(SDL_Texture*& texture, int& w, int& h, int width, int height, bool& stale) {
  if (texture && w == width && h == height) return true;
  if (texture) SDL_DestroyTexture(texture);
  stale = true;
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  w = width;
  h = height;
  return texture != nullptr;
}

bool WindowHost::UpdateTexture() {
  const uint64_t generation = m_->vga->display_generation();
  if (machine::DisplayedIndexes(*m_, page_.data())) {
    // The page through the DAC's colours, in the renderers' own pixel
    // format, when its bytes or how the display shows them changed.
    if (!shown_page_.empty() && generation == shown_generation_ && page_ == shown_page_) return false;
    if (shown_page_.empty() || generation != shown_generation_) {
      machine::DacColours(*m_->vga, colours_);
      for (uint32_t& colour : colours_) colour |= 0xFF000000u;
    }
    converted_.resize(machine::Vga::kScreenBytes);
    for (size_t i = 0; i < machine::Vga::kScreenBytes; ++i) converted_[i] = colours_[page_[i]];
    shown_page_.swap(page_);
    page_.resize(machine::Vga::kScreenBytes);  // the first time: shown_page_ was empty
    shown_generation_ = generation;
    shown_rgb_.clear();
    frame_w_ = 320;
    frame_h_ = 200;
  } else {
    machine::DisplayedFrame frame = machine::DisplayFrame(*m_);
    if (frame_w_ == frame.width && frame_h_ == frame.height && frame.rgb == shown_rgb_) return false;
    converted_.resize(size_t(frame.width) * size_t(frame.height));
    const uint8_t* rgb = frame.rgb.data();
    for (uint32_t& pixel : converted_) {
      pixel = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
      rgb += 3;
    }
    shown_rgb_ = std::move(frame.rgb);
    shown_page_.clear();
    frame_w_ = frame.width;
    frame_h_ = frame.height;
  }
  texture_stale_ = rows_stale_ = true;
  return true;
}

void WindowHost::BlendRows(uint32_t* pixels, int pitch, int prescale_y) {
  // Output row y samples the frame's rows, each prescale_y rows high, at
  // its centre, with bilinear weights in 256ths: a row of one frame row is
  // a copy of it, one between two a blend of the two.
  const int64_t tall = int64_t(frame_h_) * prescale_y;
  const size_t width = size_t(frame_w_);
  for (int y = 0; y < rows_h_; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch));
    int64_t at = std::max<int64_t>(0, ((2 * int64_t(y) + 1) * tall * 256 - int64_t(rows_h_) * 256) / (2 * rows_h_));
    int64_t first = at >> 8, second = std::min(first + 1, tall - 1);
    uint32_t w = uint32_t(at & 255);
    const uint32_t* a = converted_.data() + size_t(first / prescale_y) * width;
    const uint32_t* b = converted_.data() + size_t(second / prescale_y) * width;
    if (a == b || w == 0) {
      std::copy(a, a + width, out);
      continue;
    }
    for (size_t x = 0; x < width; ++x) {
      uint32_t p = a[x], q = b[x];
      uint32_t rb = ((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8 & 0xFF00FFu;
      uint32_t ag = ((p >> 8 & 0xFF00FFu) * (256 - w) + (q >> 8 & 0xFF00FFu) * w) & 0xFF00FF00u;
      out[x] = ag | rb;
    }
  }
}

void WindowHost::Draw() {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  // Where the server gives the window less than SDL believes (a full-screen
  // request not honoured yet), the picture goes where the window shows it.
  if (real_size_ && check_full_screen_frames_ > 0) {
    int win_w = 0, win_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    if (real_size_->w < win_w) out_w = int(int64_t(out_w) * real_size_->w / std::max(win_w, 1));
    if (real_size_->h < win_h) out_h = int(int64_t(out_h) * real_size_->h / std::max(win_h, 1));
  }
  PictureRect r = FitPicture(frame_w_ ? frame_w_ : 320, out_w, out_h, !options_.smooth);
  // Black around the picture, where there is room around it.
  if (converted_.empty() || r.w != out_w || r.h != out_h) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  if (converted_.empty() || r.w <= 0 || r.h <= 0) return;
  SDL_Rect dst{r.x, r.y, r.w, r.h};
  Scaling scaling = ChooseScaling(frame_w_, frame_h_, r.w, r.h, options_.smooth);
  void* pixels = nullptr;
  int pitch = 0;
  if (scaling.sharp && r.w % frame_w_ == 0) {
    // Sharp scaling where the columns are whole multiples: the rows at the
    // picture's height, blended here, then the columns by nearest.
    if (!MakeTexture(rows_, rows_w_, rows_h_, frame_w_, r.h, rows_stale_)) return;
    if (rows_stale_ || rows_prescale_ != scaling.prescale_y) {
      if (SDL_LockTexture(rows_, nullptr, &pixels, &pitch) != 0) return;
      BlendRows(static_cast<uint32_t*>(pixels), pitch, scaling.prescale_y);
      SDL_UnlockTexture(rows_);
      rows_stale_ = false;
      rows_prescale_ = scaling.prescale_y;
    }
    SDL_SetTextureScaleMode(rows_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, rows_, nullptr, &dst);
    return;
  }
  if (!MakeTexture(texture_, texture_w_, texture_h_, frame_w_, frame_h_, texture_stale_)) return;
  if (texture_stale_) {
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < frame_h_; ++y)
      std::copy_n(converted_.data() + size_t(y) * size_t(frame_w_), frame_w_,
                  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch)));
    SDL_UnlockTexture(texture_);
    texture_stale_ = false;
  }
  if (scaling.sharp && SDL_RenderTargetSupported(renderer_)) {
    // Sharp scaling: each pixel to a block of whole multiples first, then
    // that picture filtered to the window's, so that every row and column
    // of the screen is as wide as the next and only their edges blend.
    int w = frame_w_ * scaling.prescale_x, h = frame_h_ * scaling.prescale_y;
    if (!prescaled_ || prescaled_w_ != w || prescaled_h_ != h) {
      if (prescaled_) SDL_DestroyTexture(prescaled_);
      prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      prescaled_w_ = w;
      prescaled_h_ = h;
    }
    if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      if (r.w != out_w || r.h != out_h) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
      }
      SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
      SDL_RenderCopy(renderer_, prescaled_, nullptr, &dst);
      return;
    }
  }
  SDL_SetTextureScaleMode(texture_, scaling.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
}

void WindowHost::Present() {
  SDL_RenderPresent(renderer_);
  ++presents_;
  if (hooks_.presents) *hooks_.presents = presents_;
  redraw_ = false;
  if (!presented_) {
    presented_ = true;
    if (options_.stats) {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
      std::cerr << "vorne-menu: first frame presented after " << ms.count() << " ms" << std::endl;
    }
  }
}

}  // namespace host

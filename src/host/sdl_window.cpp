// The window host. Every SDL call stays on the machine's thread, inside the
// frame event the pacing books on the machine, so the program and its
// interrupt handlers never run beside the host.
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

#include "frame/frame.h"
#include "host/files.h"
#include "host/host.h"
#include "host/input_script.h"
#include "host/key_hold.h"
#include "host/pacing.h"
#include "host/printable.h"
#include "host/sdl_audio.h"
#include "host/sdl_keys.h"
#include "host/sdl_x11.h"
#include "host/window.h"
#include "host/screenshot.h"
#include "host/window_settings.h"
#include "machine/vga.h"
#include "machine/vga_timing.h"
#include "files/files.h"
#include "files/png.h"

namespace host {

PictureRect FitPicture(int width, int out_width, int out_height, bool whole) {
  const int base_w = width;
  const int base_h = width * 3 / 4;
  PictureRect r;
  int n = whole ? std::min(out_width / base_w, out_height / base_h) : 0;
  if (n >= 1) {
    r.w = base_w * n;
    r.h = base_h * n;
  } else if (int64_t(out_width) * 3 <= int64_t(out_height) * 4) {
    r.w = out_width;
    r.h = out_width * 3 / 4;
  } else {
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

namespace {

void SetWindowIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_FillRect(icon, nullptr, SDL_MapRGBA(icon->format, 0, 0, 0, 0));
  for (const IconRect& r : IconRects()) {
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_FillRect(icon, &rect, SDL_MapRGBA(icon->format, uint8_t(r.rgb >> 16), uint8_t(r.rgb >> 8), uint8_t(r.rgb), 255));
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

constexpr uint64_t kFrameNs = machine::vga_timing::DotsToNs(machine::vga_timing::kDotsPerFrame);
// The stick stays centred this long after power-on, through the program's
// detection and calibration, whatever the pad's stick does meanwhile.
constexpr uint64_t kStickAtRestNs = 500'000'000;
constexpr int kStickDeadZone = 8000;  // of 32767
constexpr uint32_t kFatalScreenMs = 10000;
// A full-screen request not honoured within this many frames (0.3 s, after
// SDL's own wait for the window manager) is taken as never to be.
constexpr int kFullScreenWaitFrames = 20;
// The pointer is hidden after resting 2 s over the window.
constexpr uint64_t kPointerRestFrames = 140;

int AxisThousandths(Sint16 value) {
  if (value > -kStickDeadZone && value < kStickDeadZone) return 0;
  return std::clamp(int(value) * 1000 / 32767, -1000, 1000);
}

// SDL falls back on drivers that show nothing (offscreen, dummy) when there
// is no display; unless the user names a driver, only a desktop's will do.
bool InitVideo() {
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen)
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  const std::pair<const char*, const char*> desktops[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};
  for (const auto& [variable, driver] : desktops) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    SDL_Quit();
  }
  return false;
}

// The X connection lost (the server stopped, the session ended): Xlib calls
// its fatal I/O error handler, whose default ends the process with 1, the
// code that tells the launcher a saved game was chosen. Ours ends the
// program as closing the window does, with 255 through its clean-up chain;
// the display is never touched again. Outside a frame (the program not
// running) the process ends at once with the code it was to end with.
struct DisplayWatch {
  bool lost = false;
  bool in_frame = false;
  int code = frame::kExitFatal;
};
DisplayWatch g_display;

int DisplayLost(void*) {
  bool first = !g_display.lost;
  g_display.lost = true;
  if (first) std::cerr << "vorne-menu: the connection to the display was lost" << std::endl;
  if (g_display.in_frame) frame::EndProgram(frame::kExitFatal);
  std::cout << std::flush;
  std::_Exit(g_display.code);
}

void WatchDisplay() {
  g_display = DisplayWatch{};
  OnDisplayLost(&DisplayLost);
}

class WindowHost {
 public:
  WindowHost(const HostOptions& options, const WindowHooks& hooks) : options_(options), hooks_(hooks) {}
  ~WindowHost();
  int Run();

 private:
  bool OpenWindow(std::string& error);
  void OnFrame(uint64_t frame);
  void PollEvents();
  void HandleEvent(const SDL_Event& e);
  void HandleKey(const SDL_KeyboardEvent& key);
  void ReleaseHeldKeys();
  void MovePointer(int window_x, int window_y);
  void OpenGamepad(int device_index);
  void UpdateStick();
  bool UpdateTexture();
  bool MakeTexture(SDL_Texture*& texture, int& w, int& h, int width, int height, bool& stale);
  void BlendRows(uint32_t* pixels, int pitch, int prescale_y);
  void Draw();
  void Present();
  bool FullScreen() const;
  void SetFullScreen(bool on);
  void ToggleFullscreen();
  void CheckFullScreen();
  void ScreenSizedWindow();
  void RestPointer();
  void SaveScreenshot();
  void WindowShot(const std::string& file);
  std::vector<uint8_t> ShownPicture();
  void ShowFatalScreen();

  const HostOptions& options_;
  const WindowHooks& hooks_;
  machine::Machine* m_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0;
  int texture_h_ = 0;
  // What the texture holds: the indexed page as the display showed it and
  // the display's generation then, or the RGB of another frame; the next
  // frame's page is read beside it to be compared. The colours of the DAC's
  // entries in the texture's pixels, remade when the generation moves.
  std::vector<uint8_t> page_ = std::vector<uint8_t>(machine::Vga::kScreenBytes);
  std::vector<uint8_t> shown_page_;
  std::vector<uint8_t> shown_rgb_;
  // The frame in the texture's pixels, frame_w_ x frame_h_, and whether
  // the textures made from it hold it yet.
  std::vector<uint32_t> converted_;
  int frame_w_ = 0;
  int frame_h_ = 0;
  bool texture_stale_ = true;
  bool rows_stale_ = true;
  // Sharp scaling with whole columns: the frame's rows at the picture's
  // height (frame_w_ x the picture's height), for prescale_y.
  SDL_Texture* rows_ = nullptr;
  int rows_w_ = 0;
  int rows_h_ = 0;
  int rows_prescale_ = 0;
  uint64_t shown_generation_ = 0;
  uint32_t colours_[256] = {};
  // The window wants drawing again though the frame is the same (shown,
  // exposed, resized, full screen).
  bool redraw_ = true;
  SDL_Texture* prescaled_ = nullptr;   // the frame at whole multiples, for sharp scaling
  int prescaled_w_ = 0;
  int prescaled_h_ = 0;
  // Full screen where desktop full screen is not honoured (no window
  // manager): a borderless window the size of the screen, and the window
  // it was before.
  bool screen_sized_ = false;
  SDL_Rect windowed_{};
  int check_full_screen_frames_ = 0;   // frames left to watch a full-screen request
  std::optional<WindowSize> real_size_;
  uint64_t pointer_moved_frame_ = 0;
  bool pointer_shown_ = true;
  AudioOut audio_;
  WallClock clock_;
  std::set<SDL_Scancode> held_;        // keys the program has seen go down
  KeyHold keys_;                       // their way to the keyboard
  std::set<SDL_Scancode> swallowed_;   // host keys down, their release kept too
  std::vector<SDL_GameController*> pads_;
  struct StickState {
    int x = 0, y = 0;
    bool button1 = false, button2 = false;
    bool operator==(const StickState&) const = default;
  };
  StickState stick_;                   // what the port was last given

  bool close_requested_ = false;
  bool ending_ = false;
  bool presented_ = false;
  uint64_t presents_ = 0;
  uint64_t frames_ = 0;
  uint64_t late_frames_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

WindowHost::~WindowHost() {
  for (auto* pad : pads_) SDL_GameControllerClose(pad);
  // A lost display is not closed: every call on it would fail again.
  if (g_display.lost) return;
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (rows_) SDL_DestroyTexture(rows_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool WindowHost::OpenWindow(std::string& error) {
  int scale = options_.scale;
  if (scale == 0) {
    // The largest whole multiple of 320 x 240 that fits the desktop, with
    // room left for the window's frame.
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = std::max(1, std::min((usable.w - 32) / 320, (usable.h - 64) / 240));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow("vorne-menu", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                             flags);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  SetWindowIcon(window_);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  if (options_.fullscreen) SetFullScreen(true);
  return true;
}

bool WindowHost::FullScreen() const {
  return screen_sized_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowHost::SetFullScreen(bool on) {
  if (on == FullScreen()) return;
  if (!on && screen_sized_) {
    screen_sized_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  } else {
    if (on) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  // A window manager answers a full-screen request within a few frames;
  // without one the request is never honoured, though SDL takes the
  // window for the screen's size from then on.
  check_full_screen_frames_ = on ? kFullScreenWaitFrames : 0;
  real_size_ = RealWindowSize(window_);
  redraw_ = true;
}

void WindowHost::CheckFullScreen() {
  if (check_full_screen_frames_ == 0) return;
  --check_full_screen_frames_;
  real_size_ = RealWindowSize(window_);
  if (!real_size_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (*real_size_ == WindowSize{w, h}) {
    check_full_screen_frames_ = 0;
    return;
  }
  if (check_full_screen_frames_ == 0) ScreenSizedWindow();
}

void WindowHost::ScreenSizedWindow() {
  // SDL's full screen left, then the window over the whole screen: with
  // no window manager the server gives a window what it asks for.
  SDL_SetWindowFullscreen(window_, 0);
  SDL_Rect screen{0, 0, 640, 480};
  SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen);
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, screen.x, screen.y);
  SDL_SetWindowSize(window_, screen.w, screen.h);
  screen_sized_ = true;
  real_size_ = RealWindowSize(window_);
  redraw_ = true;
}

void WindowHost::RestPointer() {
  // The menu never uses the pointer: it goes once it has rested a moment,
  // and comes back when it moves.
  if (pointer_shown_ && frames_ - pointer_moved_frame_ >= kPointerRestFrames) {
    SDL_ShowCursor(SDL_DISABLE);
    pointer_shown_ = false;
  }
}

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

void WindowHost::ToggleFullscreen() {
  SetFullScreen(!FullScreen());
  // Kept for the next run, so that a menu the launcher starts again comes
  // back as the player left it.
  std::filesystem::path path = WindowSettingsPath();
  std::string error;
  if (!path.empty() && !StoreWindowSetting(path, "fullscreen", FullScreen() ? "yes" : "no", error))
    std::cerr << "vorne-menu: warning: the full-screen choice is not kept: " << error << "\n";
}

void WindowHost::SaveScreenshot() {
  std::filesystem::path dir = install::PicturesDirectory();
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // Written whole under a temporary name, then moved to a name no file has.
  std::string temporary = (dir / ".vorne-menu-shot-XXXXXX").string();
  int fd = ::mkstemp(temporary.data());
  // mkstemp makes the file for its owner alone; the picture gets the
  // permissions any new file of the user's gets.
  if (fd >= 0) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  std::string error;
  auto write = [&] {
    if (!options_.shot_as_shown) return WriteScreenshot(*m_, temporary, error);
    std::vector<uint8_t> png = ShownPicture();
    return !png.empty() && files::WriteWhole(temporary, png, files::WriteRules{}, error);
  };
  if (fd < 0 || (::close(fd), !write())) {
    std::cerr << "vorne-menu: cannot save a screenshot in " << dir.string() << "\n";
    if (fd >= 0) ::unlink(temporary.c_str());
    return;
  }
  for (int n = 1; n < 1000; ++n) {
    std::string name = std::string("vorne-menu-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    std::filesystem::path target = dir / name;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      std::cerr << "vorne-menu: screenshot saved to " << target.string() << "\n";
      return;
    }
    if (errno != EEXIST) break;
  }
  ::unlink(temporary.c_str());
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

void WindowHost::HandleKey(const SDL_KeyboardEvent& key) {
  SDL_Scancode code = key.keysym.scancode;
  bool down = key.type == SDL_KEYDOWN;
  // Host keys: F11 and Alt+Enter for full screen, F12 for a screenshot.
  // Neither their press nor their release reaches the program.
  if (down && !key.repeat) {
    bool alt_enter = (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT);
    if (code == SDL_SCANCODE_F11 || alt_enter) {
      swallowed_.insert(code);
      ToggleFullscreen();
      return;
    }
    if (code == SDL_SCANCODE_F12) {
      swallowed_.insert(code);
      SaveScreenshot();
      return;
    }
  }
  if (swallowed_.count(code)) {
    if (!down) swallowed_.erase(code);
    return;
  }
  auto pc = SetOneKey(code);
  if (!pc) return;
  if (down) {
    if (key.repeat) {
      // The desktop's key repeat is the keyboard's typematic repeat.
      if (!held_.count(code)) return;
      keys_.Repeat(pc->make, pc->extended);
      return;
    }
    held_.insert(code);
    keys_.Press(pc->make, pc->extended);
  } else {
    if (!held_.erase(code)) return;
    keys_.Release(pc->make, pc->extended);
  }
}

void WindowHost::ReleaseHeldKeys() {
  for (SDL_Scancode code : held_)
    if (auto pc = SetOneKey(code)) keys_.Release(pc->make, pc->extended);
  held_.clear();
}

void WindowHost::MovePointer(int window_x, int window_y) {
  if (!m_->mouse.present()) return;
  int win_w = 1, win_h = 1, out_w = 1, out_h = 1;
  SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  int x = int(int64_t(window_x) * out_w / std::max(win_w, 1));
  int y = int(int64_t(window_y) * out_h / std::max(win_h, 1));
  PictureRect r = FitPicture(frame_w_ ? frame_w_ : 320, out_w, out_h, !options_.smooth);
  if (r.w <= 0 || r.h <= 0) return;
  int px = std::clamp(int(int64_t(x - r.x) * 320 / r.w), 0, 319);
  int py = std::clamp(int(int64_t(y - r.y) * 200 / r.h), 0, 199);
  m_->mouse.MoveToPixel(px, py);
}

void WindowHost::OpenGamepad(int device_index) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (auto* pad : pads_)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
  if (SDL_GameController* pad = SDL_GameControllerOpen(device_index)) {
    pads_.push_back(pad);
    // A stick plugged in while the program runs: the port reads it from
    // now on, centred until it moves.
    if (m_ && !m_->game_port.attached()) m_->game_port.SetAttached(true);
  }
}

void WindowHost::UpdateStick() {
  if (!m_->game_port.attached()) return;
  StickState state;  // at rest: centred, no button down
  // The first pad plugged in is the stick; the others are ignored.
  if (!pads_.empty() && m_->now_ns() >= kStickAtRestNs) {
    SDL_GameController* pad = pads_.front();
    state.x = AxisThousandths(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    state.y = AxisThousandths(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) state.x = -1000;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) state.x = 1000;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) state.y = -1000;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) state.y = 1000;
    state.button1 = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
    state.button2 = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
  }
  // The port follows the pad (or the rest of a stick without one) when that
  // changes, so an input script's joystick events stand until the pad moves.
  if (state == stick_) return;
  stick_ = state;
  m_->game_port.SetPosition(state.x, state.y);
  m_->game_port.SetButton(1, state.button1);
  m_->game_port.SetButton(2, state.button2);
}

void WindowHost::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: close_requested_ = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(e.key); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseHeldKeys();
      // Shown, exposed, moved, resized: the window is drawn again whole.
      redraw_ = true;
      break;
    case SDL_MOUSEMOTION:
      pointer_moved_frame_ = frames_;
      if (!pointer_shown_) {
        SDL_ShowCursor(SDL_ENABLE);
        pointer_shown_ = true;
      }
      MovePointer(e.motion.x, e.motion.y);
      break;
    case SDL_CONTROLLERDEVICEADDED: OpenGamepad(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (size_t i = 0; i < pads_.size(); ++i) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == e.cdevice.which) {
          SDL_GameControllerClose(pads_[i]);
          pads_.erase(pads_.begin() + long(i));
          break;
        }
      }
      break;
    default: break;
  }
}

void WindowHost::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  keys_.Deliver(*m_);
  UpdateStick();
}

void WindowHost::OnFrame(uint64_t frame) {
  uint64_t lag_ns = clock_.WaitFor(m_->now_ns());
  ++frames_;
  struct InFrame {
    InFrame() { g_display.in_frame = true; }
    ~InFrame() { g_display.in_frame = false; }
  } in_frame;
  if (!g_display.lost) {
    PollEvents();
    CheckFullScreen();
    RestPointer();
  }
  if (hooks_.each_frame) hooks_.each_frame(*m_, frame);
  if (m_->sound_blaster) audio_.Feed(m_->sound_blaster->TakeOutput(), uint32_t(m_->sound_blaster->sample_period_ns() / 1000));
  // A frame more than a frame late is not shown: the machine catches up
  // first, then the picture follows.
  if (g_display.lost) {
    // The program's clean-up is still to run; the frames go on unseen.
  } else if (lag_ns < kFrameNs) {
    // Presented only when there is something new to show: the frame
    // changed, or the window wants drawing again. Watching a full-screen
    // request, the picture's place may move from frame to frame.
    bool changed = UpdateTexture();
    if (changed || redraw_ || check_full_screen_frames_ > 0) {
      Draw();
      Present();
    }
  } else {
    ++late_frames_;
  }
  if (close_requested_ && !ending_) {
    // Closing the window is the emergency exit: the program ends through
    // its clean-up chain with exit code 255.
    ending_ = true;
    frame::EndProgram(frame::kExitFatal);
  }
}

void WindowHost::ShowFatalScreen() {
  // The stop's text stays in the window until a key, a click or 10 s.
  UpdateTexture();
  Draw();
  Present();
  uint32_t start = SDL_GetTicks();
  for (;;) {
    uint32_t elapsed = SDL_GetTicks() - start;
    if (elapsed >= kFatalScreenMs) return;
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, int(kFatalScreenMs - elapsed))) continue;
    switch (e.type) {
      case SDL_QUIT:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_CONTROLLERBUTTONDOWN: return;
      case SDL_KEYDOWN:
        if (!e.key.repeat) return;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return;
        UpdateTexture();
        Draw();
        Present();
        break;
      default: break;
    }
  }
}

int WindowHost::Run() {
  if (!InitVideo()) {
    std::cerr << "vorne-menu: no X11 or Wayland display to open a window on; run it with --headless\n";
    return kHostError;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // The machine's thread makes the sound: on a busy desktop it should get
  // the processor when its frame is due (where the system lets it).
  SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
  if (hooks_.before_start) hooks_.before_start();
  if (!options_.no_audio) {
    std::string error;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !audio_.Open(error))
      std::cerr << "vorne-menu: no sound device (" << (error.empty() ? SDL_GetError() : error)
                << "); running silently\n";
  }
  WatchDisplay();
  std::string error;
  if (!OpenWindow(error)) {
    std::cerr << "vorne-menu: cannot open a window: " << error << "\n";
    return kHostError;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) OpenGamepad(i);

  machine::Options machine_options = options_.machine;
  // A pad present now is at rest in the port when the program looks for
  // a stick, so the program finds it.
  if (!pads_.empty()) machine_options.joystick = true;
  // A script with a bad line is refused before the machine starts; its
  // joystick events need a stick, from --joystick or a pad.
  std::vector<ScriptEvent> script;
  if (!options_.input_path.empty()) {
    if (auto error = LoadInputScript(options_.input_path, machine_options.joystick, script)) {
      std::cerr << "vorne-menu: " << *error << "\n";
      return kHostError;
    }
  }
  if (!options_.max_seconds_given) machine_options.time_limit_ns = kMaxScriptNs;
  machine::Machine m(machine_options);
  m_ = &m;
  if (!machine_options.trace_path.empty() && !m.tracing()) {
    std::cerr << "vorne-menu: cannot write the trace file " << machine_options.trace_path << ": " << m.trace.error()
              << "\n";
    return kHostError;
  }
  m.standard_error_sink = [](std::string_view text) { std::cerr << text << std::flush; };
  m.keyboard.SetTypematic(false);
  ScheduleInputScript(m, script, [this](const std::string& file) { WindowShot(file); });
  PaceByRetrace(m, [this](uint64_t frame) { OnFrame(frame); });

  std::vector<std::string> report;
  int code = RunProgramToEnd(m, report);
  g_display.code = code;
  for (const auto& line : report) std::cerr << line << "\n";
  if (m.video.mode() == 3) {
    auto lines = TextScreenLines(m);
    if (!lines.empty() && !close_requested_ && !g_display.lost) ShowFatalScreen();
    for (const auto& line : lines) std::cout << PrintableScreenLine(line) << "\n";
  }
  std::cout << std::flush;
  if (!options_.screenshot_path.empty()) {
    std::string error;
    if (!WriteScreenshot(m, options_.screenshot_path, error)) {
      std::cerr << "vorne-menu: " << error << "\n";
      code = kHostError;
    }
  }
  if (options_.stats) {
    std::cerr << "vorne-menu: " << frames_ << " frames, " << late_frames_ << " late, " << presents_ << " presented, "
              << audio_.underruns()
              << " audio underruns";
    if (!m.sound_blaster)
      std::cerr << " (no sound card)\n";
    else if (audio_.open())
      std::cerr << ", sound " << audio_.lead_ms() << " ms ahead\n";
    else
      std::cerr << " (no sound device)\n";
  }
  m_ = nullptr;
  return code;
}

}  // namespace

bool InitWindowVideo() { return InitVideo(); }

int RunWindow(const HostOptions& options, const WindowHooks& hooks) {
  WindowHost host(options, hooks);
  return host.Run();
}

int RunWindow(const HostOptions& options) { return RunWindow(options, WindowHooks{}); }

}  // namespace host

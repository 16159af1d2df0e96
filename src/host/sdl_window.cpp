// The window host. Every SDL call stays on the machine's thread, inside the
// frame event the pacing books on the machine, so the program and its
// interrupt handlers never run beside the host.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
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
#include "host/sdl_setup.h"
#include "host/sdl_x11.h"
#include "host/session.h"
#include "host/stick.h"
#include "host/window.h"
#include "host/sdl_window_host.h"
#include "host/screenshot.h"
#include "host/window_settings.h"
#include "machine/host_side.h"
#include "machine/vga.h"
#include "machine/vga_timing.h"

namespace host {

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
constexpr uint32_t kFatalScreenMs = 10000;
// A full-screen request not honoured within this many frames (0.3 s, after
// SDL's own wait for the window manager) is taken as never to be.
constexpr int kFullScreenWaitFrames = 20;
// The pointer is hidden after resting 2 s over the window.
constexpr uint64_t kPointerRestFrames = 140;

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
  // The run's recorder and machine, so that a lost display is recorded as
  // the close it acts as.
  RunRecorder* recorder = nullptr;
  machine::Machine* machine = nullptr;
};
DisplayWatch g_display;

int DisplayLost(void*) {
  bool first = !g_display.lost;
  g_display.lost = true;
  if (first) std::cerr << "vorne-menu: the connection to the display was lost" << std::endl;
  if (g_display.in_frame) {
    if (g_display.recorder && g_display.machine) g_display.recorder->Closed(*g_display.machine);
    frame::EndProgram(frame::kExitFatal);
  }
  std::cout << std::flush;
  std::_Exit(g_display.code);
}

void WatchDisplay() {
  g_display = DisplayWatch{};
  OnDisplayLost(&DisplayLost);
}

}  // namespace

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
  window_ = OpenHostWindow(options_.scale, 0);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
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

void WindowHost::ToggleFullscreen() {
  SetFullScreen(!FullScreen());
  // Kept for the next run, so that a menu the launcher starts again comes
  // back as the player left it.
  std::filesystem::path path = WindowSettingsPath();
  std::string error;
  if (!path.empty() && !StoreWindowSetting(path, "fullscreen", FullScreen() ? "yes" : "no", error))
    std::cerr << "vorne-menu: warning: the full-screen choice is not kept: " << error << "\n";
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
  if (down && !key.repeat && Replaying()) TakeOverReplay();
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

void WindowHost::TakeOverReplay() {
  *replay_stopped_ = true;
  ReleaseReplayed(*m_, *script_);
  std::cerr << "vorne-menu: the replay stops at " << VirtualSecondsText(m_->now_ns())
            << " virtual seconds; the keys are the player's\n";
}

void WindowHost::ReleaseHeldKeys() {
  for (SDL_Scancode code : held_)
    if (auto pc = SetOneKey(code)) keys_.Release(pc->make, pc->extended);
  held_.clear();
}

void WindowHost::MovePointer(int window_x, int window_y) {
  if (!m_->host().mouse_present()) return;
  int win_w = 1, win_h = 1, out_w = 1, out_h = 1;
  SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  if (auto pixel = PointerOnPicture(window_x, window_y, win_w, win_h, out_w, out_h, frame_w_ ? frame_w_ : 320,
                                    !options_.smooth))
    m_->host().MoveMouse(pixel->x, pixel->y);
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
      if (!Replaying()) MovePointer(e.motion.x, e.motion.y);
      break;
    case SDL_CONTROLLERDEVICEADDED: OpenGamepad(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: CloseGamepad(e.cdevice.which); break;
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
  if (m_->host().has_sound()) audio_.Feed(m_->host().TakeSound(), uint32_t(m_->host().sound_period_ns() / 1000));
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
    if (recorder_) recorder_->Closed(*m_);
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
  if (!InitWindowVideo()) {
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
  // The script's joystick events need a stick, from --joystick or a pad.
  if (!options_.max_seconds_given) machine_options.time_limit_ns = kMaxScriptNs;
  SessionHooks hooks;
  hooks.connect = [this](machine::Machine& m) {
    m_ = &m;
    m.standard_error_sink = [](std::string_view text) { std::cerr << text << std::flush; };
    m.host().SetKeyRepeat(false);
    PaceByRetrace(m, [this](uint64_t frame) { OnFrame(frame); });
  };
  hooks.watch = [this](RunRecorder& recorder, const std::vector<ScriptEvent>& script) {
    recorder_ = &recorder;
    script_ = &script;
    g_display.recorder = &recorder;
    g_display.machine = m_;
  };
  if (options_.replay) hooks.script_stopped = replay_stopped_ = std::make_shared<bool>(false);
  hooks.script_shot = [this](machine::Machine&, const std::string& file) { WindowShot(file); };
  hooks.end_shot = [](const machine::Machine& m, const std::string& path, std::string& error) {
    return WriteScreenshot(m, path, error);
  };
  hooks.after_run = [this](machine::Machine&, int& code, const std::vector<std::string>& screen) {
    g_display.code = code;
    if (!screen.empty() && !close_requested_ && !g_display.lost) ShowFatalScreen();
  };
  hooks.finish = [this](machine::Machine& m, int) {
    if (options_.stats) {
      std::cerr << "vorne-menu: " << frames_ << " frames, " << late_frames_ << " late, " << presents_ << " presented, "
                << audio_.underruns()
                << " audio underruns";
      if (!m.host().has_sound())
        std::cerr << " (no sound card)\n";
      else if (audio_.open())
        std::cerr << ", sound " << audio_.lead_ms() << " ms ahead\n";
      else
        std::cerr << " (no sound device)\n";
    }
    m_ = nullptr;
    recorder_ = nullptr;
    script_ = nullptr;
    g_display.recorder = nullptr;
    g_display.machine = nullptr;
  };
  const int code = RunSession(options_, machine_options, hooks);
  m_ = nullptr;
  recorder_ = nullptr;
  script_ = nullptr;
  g_display.recorder = nullptr;
  g_display.machine = nullptr;
  return code;
}

int RunWindow(const HostOptions& options, const WindowHooks& hooks) {
  WindowHost host(options, hooks);
  return host.Run();
}

int RunWindow(const HostOptions& options) { return RunWindow(options, WindowHooks{}); }

}  // namespace host

// The window host's class, whose jobs live in files of their own:
// sdl_window.cpp (the window, its events and presenting, the run),
// sdl_gamepad.cpp (the pads as the game port's stick) and sdl_shots.cpp
// (the window's screenshots). Private to those files.
#pragma once
#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/key_hold.h"
#include "host/pacing.h"
#include "host/recording.h"
#include "host/sdl_audio.h"
#include "host/sdl_x11.h"
#include "host/stick.h"
#include "host/window.h"

namespace host {

class WindowHost {
 public:
  WindowHost(const HostOptions& options, const WindowHooks& hooks) : options_(options), hooks_(hooks) {}
  ~WindowHost();
  int Run();

 private:
  // sdl_window.cpp: the window, its events, presenting, the run.
  bool OpenWindow(std::string& error);
  void OnFrame(uint64_t frame);
  void PollEvents();
  void HandleEvent(const SDL_Event& e);
  void HandleKey(const SDL_KeyboardEvent& key);
  void ReleaseHeldKeys();
  void MovePointer(int window_x, int window_y);
  // sdl_gamepad.cpp: the pads, the first of them as the stick.
  void OpenGamepad(int device_index);
  void CloseGamepad(SDL_JoystickID id);
  void UpdateStick();
  void Render();
  void Present();
  bool FullScreen() const;
  void SetFullScreen(bool on);
  void ToggleFullscreen();
  void CheckFullScreen();
  void ScreenSizedWindow();
  void RestPointer();
  // sdl_shots.cpp: the window's screenshots.
  void SaveScreenshot();
  void WindowShot(const std::string& file);
  std::vector<uint8_t> ShownPicture();
  void ShowFatalScreen();
  // A replay still playing: the player's keys, pad and mouse have not
  // taken over yet.
  bool Replaying() const { return replay_stopped_ && !*replay_stopped_; }
  void TakeOverReplay();

  const HostOptions& options_;
  const WindowHooks& hooks_;
  machine::Machine* m_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0;
  int texture_h_ = 0;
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
  StickFollower stick_;                // the first pad to the game port
  RunRecorder* recorder_ = nullptr;    // the session's, while it runs
  const std::vector<ScriptEvent>* script_ = nullptr;
  std::shared_ptr<bool> replay_stopped_;  // --replay: set once the player takes over

  bool close_requested_ = false;
  bool ending_ = false;
  bool presented_ = false;
  uint64_t frames_ = 0;
  uint64_t late_frames_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace host

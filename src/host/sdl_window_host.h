// The window host's class, whose jobs live in files of their own:
// sdl_window.cpp (the window, its events, the run), sdl_present.cpp (the
// picture: textures, scaling, presenting), sdl_gamepad.cpp (the pads as the
// game port's stick) and sdl_shots.cpp (the window's screenshots). Private
// to those files.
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
#include "machine/vga.h"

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
  // sdl_present.cpp: the picture. UpdateTexture takes the displayed frame
  // when it changed (true then); Draw puts it in the window, Present shows
  // what was drawn.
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
  // What the textures are made from: the indexed page as the display
  // showed it and the display's generation then, or the RGB of another
  // frame; the next frame's page is read beside it to be compared. The
  // colours of the DAC's entries in the textures' pixels, remade when the
  // generation moves.
  std::vector<uint8_t> page_ = std::vector<uint8_t>(machine::Vga::kScreenBytes);
  std::vector<uint8_t> shown_page_;
  std::vector<uint8_t> shown_rgb_;
  uint64_t shown_generation_ = 0;
  uint32_t colours_[256] = {};
  // The frame in the textures' pixels, frame_w_ x frame_h_, and whether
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
  StickFollower stick_;                // the first pad to the game port
  RunRecorder* recorder_ = nullptr;    // the session's, while it runs
  const std::vector<ScriptEvent>* script_ = nullptr;
  std::shared_ptr<bool> replay_stopped_;  // --replay: set once the player takes over

  bool close_requested_ = false;
  bool ending_ = false;
  bool presented_ = false;
  uint64_t presents_ = 0;
  uint64_t frames_ = 0;
  uint64_t late_frames_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace host

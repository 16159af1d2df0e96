// vorne-menu --message in the window, under the virtual X server: the text
// screen stays up until the player answers with a key, a click or the
// window's close.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/host.h"
#include "host/message.h"
#include "host/window.h"

namespace {

// The virtual X server now and then refuses a connection made while the
// machine is loaded (a bare loop of SDL_Init and SDL_Quit shows it too):
// a screen that found no display is opened again, a few times.
int Show(const host::HostOptions& options, const host::WindowHooks& hooks) {
  int code = host::kHostError;
  for (int attempt = 0; attempt < 5 && code == host::kHostError; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    code = host::ShowMessageWindow(options, hooks);
  }
  return code;
}

TEST(MessageWindow, StaysUntilAKeyAClickOrTheClose) {
  struct Case {
    const char* what;
    Uint32 type;
  };
  const Case cases[] = {{"a key", SDL_KEYDOWN}, {"a click", SDL_MOUSEBUTTONDOWN}, {"the close", SDL_QUIT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::HostOptions options;
    options.message = "NEW GAME: the game itself is not part of this package.";
    options.message_given = true;
    options.scale = 1;
    host::WindowHooks hooks;
    hooks.before_start = [&] {
      SDL_Event e{};
      e.type = c.type;
      if (c.type == SDL_KEYDOWN) e.key.keysym.scancode = SDL_SCANCODE_SPACE;
      SDL_PushEvent(&e);
    };
    EXPECT_EQ(Show(options, hooks), 0);
  }
}

// The key still held from the menu's choice repeats; its repeats are no
// answer: the screen stays until the close 300 ms later.
TEST(MessageWindow, AHeldKeysRepeatIsNoAnswer) {
  host::HostOptions options;
  options.message = "SET UP: no terminal emulator was found.";
  options.message_given = true;
  options.scale = 1;
  std::thread closer;
  host::WindowHooks hooks;
  hooks.before_start = [&] {
    for (int i = 0; i < 5; ++i) {
      SDL_Event repeat{};
      repeat.type = SDL_KEYDOWN;
      repeat.key.repeat = 1;
      repeat.key.keysym.scancode = SDL_SCANCODE_RETURN;
      SDL_PushEvent(&repeat);
    }
    closer = std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
  };
  auto start = std::chrono::steady_clock::now();
  int code = host::kHostError;
  for (int attempt = 0; attempt < 5 && code == host::kHostError; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    start = std::chrono::steady_clock::now();
    code = host::ShowMessageWindow(options, hooks);
  }
  EXPECT_EQ(code, 0);
  const auto shown = std::chrono::steady_clock::now() - start;
  if (closer.joinable()) closer.join();
  EXPECT_GE(shown, std::chrono::milliseconds(250));
}

}  // namespace

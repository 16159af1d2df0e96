// vorne-menu --message in the window, under the virtual X server: the text
// screen stays up until the player answers with a key, a click or the
// window's close.
#include <SDL.h>
#include <gtest/gtest.h>

#include "host/host.h"
#include "host/message.h"
#include "host/window.h"

namespace {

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
      // A held key's repeat is no answer; the press after it is.
      SDL_Event repeat{};
      repeat.type = SDL_KEYDOWN;
      repeat.key.repeat = 1;
      repeat.key.keysym.scancode = SDL_SCANCODE_RETURN;
      SDL_PushEvent(&repeat);
      SDL_Event e{};
      e.type = c.type;
      if (c.type == SDL_KEYDOWN) e.key.keysym.scancode = SDL_SCANCODE_SPACE;
      SDL_PushEvent(&e);
    };
    EXPECT_EQ(host::ShowMessageWindow(options, hooks), 0);
  }
}

}  // namespace

// The window host in this process, under the virtual X server: SDL's event
// queue and virtual gamepads reach the program as a player's keys and stick.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "frame/frame.h"
#include "host/host.h"
#include "host/sdl_keys.h"
#include "host/sdl_x11.h"
#include "host/window.h"
#include "input/input.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/timer.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "settings/settings.h"
#include "support/dataset.h"
#include "support/demo_data.h"
#include "support/support.h"

namespace {

constexpr uint64_t kAfterStartupFrame = 140;

int AttachVirtualPad();  // two seconds in: the menu picture is up

struct WindowRun {
  test::ScratchDir dir;
  test::ScratchDir config;  // XDG_CONFIG_HOME: where F11's choice is kept
  host::HostOptions options;
  host::WindowHooks hooks;
  std::string err;
  int code = -1;

  WindowRun() {
    test::InstallDemoDataSet(dir.path());
    options.machine.dir = dir.path();
    options.machine.arguments = {"-RUN"};
    options.no_audio = true;
    options.scale = 1;
    options.max_seconds_given = true;
    options.machine.time_limit_ns = 30'000'000'000ull;
    if (const char* was = getenv("XDG_CONFIG_HOME")) config_home_was = was;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  }
  ~WindowRun() { setenv("XDG_CONFIG_HOME", config_home_was.c_str(), 1); }
  std::string config_home_was;
  std::string KeptSettings() const {
    auto bytes = config.Exists("vorne-menu/window.conf") ? config.Read("vorne-menu/window.conf") : std::vector<uint8_t>{};
    return std::string(bytes.begin(), bytes.end());
  }
  int Run() {
    testing::internal::CaptureStderr();
    code = host::RunWindow(options, hooks);
    err = testing::internal::GetCapturedStderr();
    return code;
  }
};

void PushKey(SDL_Scancode code, bool down, bool repeat = false, Uint16 mod = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

TEST(WindowHost, ClosingTheWindowEndsWith255ThroughTheCleanupChain) {
  // The request is taken at the frame after it is made: in the middle of the
  // start-up (its first picture is being loaded), in the menu, and in the
  // closing fade after NEW GAME was chosen, which would have ended with 0.
  struct Case {
    const char* phase;
    uint64_t close_frame;
    bool choose_new_game;
  } cases[] = {
      {"start-up", 0, false},
      {"menu", kAfterStartupFrame, false},
      {"closing fade", kAfterStartupFrame + 15, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    WindowRun run;
    bool pushed = false;
    run.hooks.each_frame = [&](machine::Machine&, uint64_t frame) {
      if (c.choose_new_game && frame == kAfterStartupFrame) PushKey(SDL_SCANCODE_RETURN, true);
      if (c.choose_new_game && frame == kAfterStartupFrame + 5) PushKey(SDL_SCANCODE_RETURN, false);
      if (frame == c.close_frame) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        pushed = true;
      }
    };
    EXPECT_EQ(run.Run(), 255) << run.err;
    EXPECT_TRUE(pushed);
    EXPECT_TRUE(test::EndCheckLines(run.err).empty()) << run.err;
    // Closed where no entry is open, the program leaves no file behind.
    if (c.close_frame != 0) {
      EXPECT_FALSE(run.dir.Exists("VORNE.$$$"));
    }
  }
}

TEST(WindowHost, KeysFromTheEventQueueReachTheProgramAsTheirMakeCodes) {
  // The menu acts on them: Down and keypad 8 move the bar there and back,
  // Esc puts it on QUIT, and Ctrl chooses that, so the run ends with 6;
  // the keys after it are checked during the closing fade.
  struct Case {
    SDL_Scancode key;
    uint8_t make;
  } cases[] = {
      {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_DOWN, 0x50},     {SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_RALT, 0x38},   {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_RCTRL, 0x1D},
      {SDL_SCANCODE_KP_ENTER, 0x1C}, {SDL_SCANCODE_RETURN, 0x1C},
  };
  WindowRun run;
  test::ScratchDir pictures;
  setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
  std::vector<std::string> failures;
  size_t checked = 0;
  // First the host keys, which never reach the program.
  constexpr uint64_t kCasesFrame = kAfterStartupFrame + 10;
  uint64_t step = 10;
  run.hooks.each_frame = [&](machine::Machine&, uint64_t frame) {
    if (frame == kAfterStartupFrame) {
      PushKey(SDL_SCANCODE_F12, true);
      PushKey(SDL_SCANCODE_F11, true);
      PushKey(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
    }
    if (frame == kAfterStartupFrame + 5) {
      for (uint8_t make : {0x58, 0x57, 0x1C})
        if (input::LiveKeys[make]) failures.push_back("a host key reached the program: " + std::to_string(make));
      PushKey(SDL_SCANCODE_F12, false);
      PushKey(SDL_SCANCODE_F11, false);
      PushKey(SDL_SCANCODE_RETURN, false, false, KMOD_LALT);
    }
    if (frame < kCasesFrame) return;
    uint64_t i = (frame - kCasesFrame) / step;
    uint64_t phase = (frame - kCasesFrame) % step;
    if (i < std::size(cases)) {
      const Case& c = cases[i];
      // Down, then a desktop repeat; up five frames later; each checked
      // in the program's own key table a few frames on.
      if (phase == 0) PushKey(c.key, true);
      if (phase == 2) PushKey(c.key, true, true);
      if (phase == 4 && input::LiveKeys[c.make] < 2)
        failures.push_back(std::string(SDL_GetScancodeName(c.key)) + " held with one repeat counts " +
                           std::to_string(input::LiveKeys[c.make]));
      if (phase == 5) PushKey(c.key, false);
      if (phase == 9 && input::LiveKeys[c.make] != 0)
        failures.push_back(std::string(SDL_GetScancodeName(c.key)) + " still down after its release");
      if (phase == 9) ++checked;
    }
  };
  EXPECT_EQ(run.Run(), 6) << run.err;
  EXPECT_EQ(checked, std::size(cases));
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
  EXPECT_TRUE(test::EndCheckLines(run.err).empty()) << run.err;
  // F12 saved the screen and said where.
  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::directory_iterator(pictures.path())) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u) << run.err;
  EXPECT_EQ(shots[0].extension(), ".png");
  EXPECT_NE(run.err.find("screenshot saved to " + shots[0].string()), std::string::npos) << run.err;
  // With the permissions of any new file of the user's, not its owner's alone.
  std::ofstream(pictures / "plain.txt") << "x";
  EXPECT_EQ(std::filesystem::status(shots[0]).permissions(),
            std::filesystem::status(pictures / "plain.txt").permissions());
}

TEST(WindowHost, KeysHeldWhenTheWindowLosesTheFocusAreReleased) {
  // The desktop sends their releases to the window that has the focus now;
  // the program must not see them held for ever, nor take a repeat that
  // comes after.
  WindowRun run;
  std::vector<int> down_counts;
  run.hooks.each_frame = [&](machine::Machine&, uint64_t frame) {
    if (frame == kAfterStartupFrame) {
      PushKey(SDL_SCANCODE_DOWN, true);
      PushKey(SDL_SCANCODE_LSHIFT, true);
    }
    if (frame == kAfterStartupFrame + 5) {
      down_counts.push_back(input::LiveKeys[0x50]);
      down_counts.push_back(input::LiveKeys[0x2A]);
      SDL_Event focus{};
      focus.type = SDL_WINDOWEVENT;
      focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&focus);
    }
    if (frame == kAfterStartupFrame + 7) PushKey(SDL_SCANCODE_DOWN, true, true);
    if (frame == kAfterStartupFrame + 12) {
      down_counts.push_back(input::LiveKeys[0x50]);
      down_counts.push_back(input::LiveKeys[0x2A]);
      frame::EndProgram(0);
    }
  };
  EXPECT_EQ(run.Run(), 0) << run.err;
  EXPECT_EQ(down_counts, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_TRUE(test::EndCheckLines(run.err).empty()) << run.err;
}

// A pad of SDL's virtual joystick driver laid out as a game controller:
// axis i is controller axis i, button i controller button i.
int AttachVirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  return SDL_JoystickAttachVirtualEx(&desc);
}

TEST(WindowHost, AGamepadIsTheGamePortStickWithoutSetUp) {
  WindowRun run;
  SDL_Joystick* pad = nullptr;
  int index = -1;
  run.hooks.before_start = [&] {
    index = AttachVirtualPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));
    pad = SDL_JoystickOpen(index);
  };
  struct Seen {
    uint8_t present = 0, joystick_on = 0, down = 0, up = 0, fire1 = 0, action_down = 0;
    uint8_t up_unplugged = 1, fire1_unplugged = 1;
  } seen;
  run.hooks.each_frame = [&](machine::Machine&, uint64_t frame) {
    if (index < 0) frame::EndProgram(0);
    if (frame == kAfterStartupFrame) {
      seen.present = input::JoystickPresent;
      seen.joystick_on = settings::ConfigRecord.JoystickOn;
      SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    }
    if (frame == kAfterStartupFrame + 10) {
      seen.down = input::JoyDown;
      seen.action_down = input::ActionDown;
      SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
      SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
      SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    }
    if (frame == kAfterStartupFrame + 20) {
      seen.up = input::JoyUp;
      seen.fire1 = input::JoyButton1;
      // Pulled out with the d-pad and A held: the stick rests, let go.
      SDL_JoystickClose(pad);
      pad = nullptr;
      SDL_JoystickDetachVirtual(index);
    }
    if (frame == kAfterStartupFrame + 30) {
      seen.up_unplugged = input::JoyUp;
      seen.fire1_unplugged = input::JoyButton1;
      frame::EndProgram(0);
    }
  };
  EXPECT_EQ(run.Run(), 0) << run.err;
  if (pad) SDL_JoystickClose(pad);
  EXPECT_EQ(seen.up_unplugged, 0);
  EXPECT_EQ(seen.fire1_unplugged, 0);
  EXPECT_EQ(seen.present, 1);
  EXPECT_EQ(seen.joystick_on, 1);
  EXPECT_EQ(seen.down, 1);
  EXPECT_EQ(seen.action_down, 1);
  EXPECT_EQ(seen.up, 1);
  EXPECT_EQ(seen.fire1, 1);
  EXPECT_TRUE(test::EndCheckLines(run.err).empty()) << run.err;
}

TEST(WindowHost, AScriptsJoystickEventsStandUntilThePadMoves) {
  // A pad plugged in, its stick at rest: the script pushes the stick down
  // and later lets it go; then the pad's own d-pad pushes it up.
  WindowRun run;
  run.dir.Write("stick.txt", std::string("wait 2.5\njoy 0 1\nwait 0.5\njoy 0 0\n"));
  run.options.input_path = (run.dir / "stick.txt").string();
  SDL_Joystick* pad = nullptr;
  run.hooks.before_start = [&] {
    int index = AttachVirtualPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    pad = SDL_JoystickOpen(index);
  };
  std::vector<int> seen;  // JoyDown, JoyUp at each look
  auto look = [&] {
    seen.push_back(input::JoyDown);
    seen.push_back(input::JoyUp);
  };
  run.hooks.each_frame = [&](machine::Machine&, uint64_t frame) {
    if (frame == 200) look();  // 2.85 s: the script's stick is down
    if (frame == 240) {        // 3.4 s: let go by the script
      look();
      if (pad) SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    }
    if (frame == 250) {
      look();
      frame::EndProgram(0);
    }
  };
  EXPECT_EQ(run.Run(), 0) << run.err;
  if (pad) SDL_JoystickClose(pad);
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 0, 0, 1})) << testing::PrintToString(seen);
}

TEST(WindowHost, TheProgramFindsAStickOnlyWithAPadOrJoystickOption) {
  for (bool option : {false, true}) {
    WindowRun run;
    run.options.machine.joystick = option;
    uint8_t present = 99;
    run.hooks.each_frame = [&](machine::Machine&, uint64_t frame) {
      if (frame == kAfterStartupFrame) {
        present = input::JoystickPresent;
        frame::EndProgram(0);
      }
    };
    EXPECT_EQ(run.Run(), 0) << run.err;
    EXPECT_EQ(present, option ? 1 : 0) << "--joystick " << option;
  }
}

// The host's one window.
SDL_Window* HostWindow() {
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

TEST(WindowHost, APadPluggedInLaterDrivesThePortAndTheMouseFollowsThePicture) {
  WindowRun run;  // a 320 x 240 window: the picture's rows are 1.2 window rows
  SDL_Joystick* pad = nullptr;
  struct Seen {
    bool attached_before = true, attached_after = false;
    uint8_t buttons_before = 0, buttons_pressed = 0;
    uint16_t mouse_x = 0, mouse_y = 0;
    uint16_t boxed_x = 0, boxed_y = 0;
  } seen;
  auto move = [](int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
  };
  run.hooks.each_frame = [&](machine::Machine& m, uint64_t frame) {
    if (frame == kAfterStartupFrame) {
      seen.attached_before = m.game_port.attached();
      int index = AttachVirtualPad();
      pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
      move(240, 180);  // three quarters across and down
    }
    if (frame == kAfterStartupFrame + 5) {
      seen.attached_after = m.game_port.attached();
      seen.buttons_before = m.game_port.In(0x201) & 0x30;
      if (pad) SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
      seen.mouse_x = m.mouse.x();
      seen.mouse_y = m.mouse.y();
      // 1000 x 500 holds the picture twice, 640 x 480 at (180, 10), with
      // black bars left and right.
      if (SDL_Window* window = HostWindow()) SDL_SetWindowSize(window, 1000, 500);
    }
    if (frame == kAfterStartupFrame + 10) {
      seen.buttons_pressed = m.game_port.In(0x201) & 0x30;
      move(180 + 480, 10 + 360);
    }
    if (frame == kAfterStartupFrame + 15) {
      seen.boxed_x = m.mouse.x();
      seen.boxed_y = m.mouse.y();
      frame::EndProgram(0);
    }
  };
  EXPECT_EQ(run.Run(), 0) << run.err;
  if (pad) SDL_JoystickClose(pad);
  EXPECT_FALSE(seen.attached_before);
  EXPECT_TRUE(seen.attached_after);
  // The port's button bits read low while pressed: button 2 is bit 5.
  EXPECT_EQ(seen.buttons_before, 0x30);
  EXPECT_EQ(seen.buttons_pressed, 0x10);
  // Pixel (240, 150) of 320 x 200, in the driver's 640 x 200, both times.
  EXPECT_EQ(seen.mouse_x, 480);
  EXPECT_EQ(seen.mouse_y, 150);
  EXPECT_EQ(seen.boxed_x, 480);
  EXPECT_EQ(seen.boxed_y, 150);
}

TEST(WindowHost, FullScreenWithoutAWindowManagerFillsTheScreenAndTheChoiceIsKept) {
  // The virtual X server has no window manager: nobody honours the
  // desktop full-screen request, and SDL takes the window for the
  // screen's size though the server keeps it at 320 x 240 (the picture
  // was drawn for the screen and shown cropped). The host makes the window
  // the screen's size itself, and back.
  WindowRun run;
  struct Look {
    host::WindowSize real, sdl;
    std::string kept;
  };
  std::vector<Look> looks;
  SDL_Rect screen{};
  auto look = [&] {
    SDL_Window* window = HostWindow();
    Look l;
    if (auto real = host::RealWindowSize(window)) l.real = *real;
    SDL_GetWindowSize(window, &l.sdl.w, &l.sdl.h);
    l.kept = run.KeptSettings();
    looks.push_back(l);
  };
  run.hooks.each_frame = [&](machine::Machine&, uint64_t frame) {
    if (frame == kAfterStartupFrame) {
      SDL_GetDisplayBounds(0, &screen);
      PushKey(SDL_SCANCODE_F11, true);
    }
    if (frame == kAfterStartupFrame + 1) PushKey(SDL_SCANCODE_F11, false);
    if (frame == kAfterStartupFrame + 40) {
      look();
      PushKey(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
    }
    if (frame == kAfterStartupFrame + 41) PushKey(SDL_SCANCODE_RETURN, false, false, KMOD_LALT);
    if (frame == kAfterStartupFrame + 70) {
      look();
      frame::EndProgram(0);
    }
  };
  EXPECT_EQ(run.Run(), 0) << run.err;
  ASSERT_EQ(looks.size(), 2u);
  host::WindowSize whole_screen{screen.w, screen.h};
  EXPECT_EQ(looks[0].real, whole_screen) << looks[0].real.w << "x" << looks[0].real.h;
  EXPECT_EQ(looks[0].sdl, whole_screen);
  EXPECT_EQ(looks[0].kept, "fullscreen = yes\n");
  host::WindowSize windowed{320, 240};
  EXPECT_EQ(looks[1].real, windowed) << looks[1].real.w << "x" << looks[1].real.h;
  EXPECT_EQ(looks[1].sdl, windowed);
  EXPECT_EQ(looks[1].kept, "fullscreen = no\n");
}

TEST(WindowHost, ThePointerIsHiddenOnlyAfterItHasRested) {
  WindowRun run;
  std::vector<int> shown;  // at each look
  auto move = [](int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
  };
  uint64_t first = 0;
  run.hooks.each_frame = [&](machine::Machine&, uint64_t frame) {
    if (first == 0) first = frame + 1;
    uint64_t n = frame + 1 - first;  // frames since the window opened
    if (n == 10) shown.push_back(SDL_ShowCursor(SDL_QUERY));
    if (n == 150) {
      shown.push_back(SDL_ShowCursor(SDL_QUERY));
      move(100, 100);
    }
    if (n == 153) shown.push_back(SDL_ShowCursor(SDL_QUERY));
    if (n == 280) shown.push_back(SDL_ShowCursor(SDL_QUERY));  // 1.8 s at rest
    if (n == 300) {
      shown.push_back(SDL_ShowCursor(SDL_QUERY));
      frame::EndProgram(0);
    }
  };
  EXPECT_EQ(run.Run(), 0) << run.err;
  EXPECT_EQ(shown, (std::vector<int>{SDL_ENABLE, SDL_DISABLE, SDL_ENABLE, SDL_ENABLE, SDL_DISABLE}));
}

// The width and height of a PNG file, from its header.
std::pair<int, int> PngSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  auto be = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
  return {be(16), be(20)};
}

TEST(WindowHost, AFrameIsPresentedOnlyWhenItChangedOrTheWindowWantsIt) {
  // The menu breathes (its palette moves every frame), so each frame is
  // presented; the help screen's first page stands still, so none is,
  // until a byte of the page, a DAC entry or the start address changes,
  // or the window is exposed: then exactly one.
  WindowRun run;
  uint64_t presents = 0;
  run.hooks.presents = &presents;
  std::map<uint64_t, uint64_t> at;  // presents before each frame's
  // Item 4 chosen with a key every 0.3 s, as a player taps them; the help
  // page is up (and still) 0.3 s after its Enter.
  constexpr uint64_t kKeyFrames = 21;
  constexpr uint64_t kHelpFrame = kAfterStartupFrame + 5 * kKeyFrames + 30;
  constexpr SDL_Scancode kOpenHelp[] = {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN,
                                        SDL_SCANCODE_RETURN};
  run.hooks.each_frame = [&](machine::Machine& m, uint64_t frame) {
    at[frame] = presents;
    machine::Vga& vga = *m.vga;
    if (frame >= kAfterStartupFrame && frame < kAfterStartupFrame + 5 * kKeyFrames) {
      uint64_t phase = (frame - kAfterStartupFrame) % kKeyFrames;
      if (phase == 0 || phase == 3) PushKey(kOpenHelp[(frame - kAfterStartupFrame) / kKeyFrames], phase == 0);
    }
    uint32_t shown = uint32_t(vga.displayed_start()) * 4;
    if (frame == kHelpFrame + 10) vga.PokeVideo(shown + 32100, uint8_t(vga.VideoByte(shown + 32100) ^ 1));
    if (frame == kHelpFrame + 20) {
      vga.Out(0x3C8, 200);
      for (int c = 0; c < 3; ++c) vga.Out(0x3C9, uint8_t(vga.dac()[200 * 3 + c] ^ 1));
    }
    if (frame == kHelpFrame + 30) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_EXPOSED;
      e.window.windowID = SDL_GetWindowID(HostWindow());
      SDL_PushEvent(&e);  // taken in the next frame
    }
    if (frame == kHelpFrame + 40) frame::EndProgram(0);
  };
  EXPECT_EQ(run.Run(), 0) << run.err;
  ASSERT_TRUE(at.count(kHelpFrame + 40));
  // Spans of ten frames, so that a late frame (not shown; the change then
  // goes out with the next) moves nothing.
  auto presented = [&](uint64_t from) { return at[from + 10] - at[from]; };
  EXPECT_GE(presented(kAfterStartupFrame - 20), 8u) << "the breathing menu";
  EXPECT_EQ(presented(kHelpFrame), 0u) << "the still page";
  EXPECT_EQ(presented(kHelpFrame + 10), 1u) << "a byte of the page changed";
  EXPECT_EQ(presented(kHelpFrame + 20), 1u) << "a DAC entry changed";
  EXPECT_EQ(presented(kHelpFrame + 30), 1u) << "the window exposed";
}

TEST(WindowHost, F12SavesInThePicturesDirectoryElseTheCurrentOneAndSaysWhere) {
  struct Case {
    const char* name;
    bool pictures_dir;
    bool as_shown;
    std::pair<int, int> size;
  } cases[] = {
      {"pictures directory", true, false, {320, 200}},
      {"no pictures directory", false, false, {320, 200}},
      {"as the window shows it", true, true, {640, 480}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRun run;
    run.options.scale = 2;
    run.options.shot_as_shown = c.as_shown;
    test::ScratchDir pictures, here;
    if (c.pictures_dir)
      setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
    else
      unsetenv("XDG_PICTURES_DIR");
    std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(here.path());
    run.hooks.each_frame = [&](machine::Machine&, uint64_t frame) {
      if (frame == kAfterStartupFrame) PushKey(SDL_SCANCODE_F12, true);
      if (frame == kAfterStartupFrame + 1) PushKey(SDL_SCANCODE_F12, false);
      if (frame == kAfterStartupFrame + 5) frame::EndProgram(0);
    };
    EXPECT_EQ(run.Run(), 0) << run.err;
    std::filesystem::current_path(was);
    unsetenv("XDG_PICTURES_DIR");
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(c.pictures_dir ? pictures.path() : here.path()))
      shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u) << run.err;
    EXPECT_NE(run.err.find("screenshot saved to " + shots[0].string()), std::string::npos) << run.err;
    EXPECT_EQ(PngSize(shots[0]), c.size);
    // Nothing in the player's directory nor the DOS directory.
    EXPECT_FALSE(run.dir.Exists(shots[0].filename().string()));
  }
}

TEST(SdlKeys, EveryKeyTheInputScriptNamesHasTheSameCodeFromTheDesktop) {
  struct Case {
    const char* name;
    SDL_Scancode key;
  } cases[] = {
      {"Esc", SDL_SCANCODE_ESCAPE}, {"F1", SDL_SCANCODE_F1},         {"F10", SDL_SCANCODE_F10},
      {"F11", SDL_SCANCODE_F11},    {"F12", SDL_SCANCODE_F12},       {"1", SDL_SCANCODE_1},
      {"0", SDL_SCANCODE_0},        {"A", SDL_SCANCODE_A},           {"Q", SDL_SCANCODE_Q},
      {"Z", SDL_SCANCODE_Z},        {"Enter", SDL_SCANCODE_RETURN},  {"Space", SDL_SCANCODE_SPACE},
      {"Tab", SDL_SCANCODE_TAB},    {"Backspace", SDL_SCANCODE_BACKSPACE},
      {"LCtrl", SDL_SCANCODE_LCTRL}, {"RCtrl", SDL_SCANCODE_RCTRL},  {"LShift", SDL_SCANCODE_LSHIFT},
      {"RShift", SDL_SCANCODE_RSHIFT}, {"LAlt", SDL_SCANCODE_LALT},  {"RAlt", SDL_SCANCODE_RALT},
      {"Up", SDL_SCANCODE_UP},      {"Down", SDL_SCANCODE_DOWN},     {"Left", SDL_SCANCODE_LEFT},
      {"Right", SDL_SCANCODE_RIGHT}, {"PageUp", SDL_SCANCODE_PAGEUP}, {"PageDown", SDL_SCANCODE_PAGEDOWN},
      {"Home", SDL_SCANCODE_HOME},  {"End", SDL_SCANCODE_END},       {"Insert", SDL_SCANCODE_INSERT},
      {"Delete", SDL_SCANCODE_DELETE}, {"KP0", SDL_SCANCODE_KP_0},   {"KP5", SDL_SCANCODE_KP_5},
      {"KP9", SDL_SCANCODE_KP_9},   {"KPEnter", SDL_SCANCODE_KP_ENTER},
  };
  for (const auto& c : cases) {
    auto named = host::KeyByName(c.name);
    auto desktop = host::SetOneKey(c.key);
    ASSERT_TRUE(named && desktop) << c.name;
    EXPECT_EQ(*named, *desktop) << c.name;
  }
  // Keys a PC keyboard has no single code for never reach the program.
  EXPECT_FALSE(host::SetOneKey(SDL_SCANCODE_PRINTSCREEN));
  EXPECT_FALSE(host::SetOneKey(SDL_SCANCODE_PAUSE));
  EXPECT_FALSE(host::SetOneKey(SDL_SCANCODE_F13));
}

TEST(WindowPicture, FourToThreeInWholeMultiplesWhereOneFits) {
  struct Case {
    int width, out_w, out_h;
    bool whole;
    host::PictureRect want;
  } cases[] = {
      {320, 1600, 1200, true, {0, 0, 1600, 1200}},
      {320, 1000, 800, true, {20, 40, 960, 720}},    // three times, centred
      {320, 1000, 800, false, {0, 25, 1000, 750}},   // smooth: as large as fits
      {720, 700, 600, true, {0, 37, 700, 525}},      // text mode: no whole multiple fits
      {320, 300, 200, true, {17, 0, 266, 200}},       // smaller than one: scaled down
  };
  for (const auto& c : cases) {
    auto r = host::FitPicture(c.width, c.out_w, c.out_h, c.whole);
    EXPECT_EQ(std::tie(r.x, r.y, r.w, r.h), std::tie(c.want.x, c.want.y, c.want.w, c.want.h))
        << c.width << " in " << c.out_w << "x" << c.out_h;
  }
}

}  // namespace

// The start-up order. Every module's start-up operation runs here, in this
// order and nowhere else; each is complete before the next begins. A module
// that changes the machine's state adds its clean-up to the chain as part of
// its start-up, so the chain undoes the steps in reverse: timer, keyboard,
// mouse, graphics, sound.
#include "bank/bank.h"
#include "frame/frame.h"
#include "graphics/graphics.h"
#include "input/input.h"
#include "menu/menu.h"
#include "music/module.h"
#include "music/music_volume.h"
#include "music/sequencer.h"
#include "music/sound.h"
#include "settings/settings.h"

namespace frame {

void ResetProgramVariables() {
  frame::ResetState();
  settings::ResetState();
  bank::ResetState();
  graphics::ResetState();
  input::ResetState();
  music::ResetState();
  menu::ResetState();
}

namespace {

void Startup() {
  // 1. Runtime start-up.
  ResetProgramVariables();
  // 2. Settings: every later step reads its settings from ConfigRecord.
  settings::ReadSettingsFiles();
  // 3. Joystick state cleared.
  input::ClearJoystick();
  // 4. Banks.
  bank::CurrentBank = "vorne.-0";
  // 5. Sound Blaster ports.
  music::SetSbPorts();
  // 6. Sound: output stopped, the sound clean-up added.
  music::InitSound();
  // 7. Graphics: page operations chosen, the graphics clean-up added.
  graphics::InitGraphics();
  // 8. Mouse.
  input::InstallMouse();
  // 9. Keyboard interrupt.
  input::InstallKeyboard();
  // 10. Timer interrupt and joystick detection.
  input::InstallTimer();
  // 11. High-score glyph slots emptied.
  menu::ClearGlyphTable();
  // 12. The gate: without -RUN the program ends before the video mode is touched.
  if (!HasArgument("-RUN")) EndProgram(kExitFatal);
  // 13. Screen: mode 13h.
  graphics::InitScreen();
  // 14. The main bank.
  bank::CurrentBank = "VORNE.-0";
  // 15. The menu tune.
  music::LoadModule("ins.mod", MusicModule, true);
  // 16. The font.
  graphics::LoadFont("font-d.fnt");
  // 17. The menu picture faded in.
  ShowMenuPicture();
  // 18. Sound output and the sequencer started.
  music::StartOutput();
  music::StartMusic(MusicModule);
  // 19. Music volume up.
  music::MasterVolume = 255;
  // 20. The memory checkpoint.
  MenuMark = hw::HeapMark();
  // 21. The main menu takes over.
  menu::MainMenu();
}

}  // namespace

void LeaveProgram(uint8_t code) {
  music::StopMusic();
  graphics::FadeOut();
  EndProgram(code);
}

int RunProgram() {
  try {
    Startup();
  } catch (const ProgramEnd& end) {
    ExitCode = end.code;
  }
  RunCleanupChain();
  return ExitCode;
}

}  // namespace frame

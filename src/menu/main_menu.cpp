// The main menu loop.
#include "frame/frame.h"
#include "hardware/cpu.h"
#include "menu/menu.h"

namespace menu {

void ResetState() {}

void MainMenu() {
  // Until the menu loop lands, the program waits here for an emergency exit
  // or the end of the run.
  for (;;) hw::Idle();
}

void RedrawMenuPicture() {}

}  // namespace menu

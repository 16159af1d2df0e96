#include "frame/frame.h"
#include "graphics/graphics.h"

namespace frame {

void ShowMenuPicture() {
  DisplayOff();
  graphics::ShowPicture("lumatix.pcx");
  // The palette steps down to black while the display is still off, so the
  // picture appears out of black.
  graphics::FadeOut();
  DisplayOn();
  graphics::FadeIn();
}

}  // namespace frame

// The advert screen: five full-screen pictures, turned like the help pages.
#include "bank/bank.h"
#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/cpu.h"
#include "input/input.h"
#include "menu/menu.h"

namespace menu {

namespace {

constexpr uint8_t kAdvertCount = 5;

bool BackDown() {
  return input::ActionLeft || input::Keys[input::kKeyUp] || input::ActionUp || input::Keys[input::kKeyPageUp];
}
bool OnDown() {
  return input::ActionRight || input::Keys[input::kKeyDown] || input::ActionDown || input::Keys[input::kKeyPageDown];
}
bool CloseDown() { return input::ActionFire1 || input::ActionFire2 || input::Keys[input::kKeyEsc]; }
bool AnyPageKey() { return BackDown() || OnDown() || CloseDown(); }

}  // namespace

void AdvertScreen() {
  bank::CurrentBank = "vorne.-0";
  uint8_t advert_page = 1;
  uint8_t shown_advert = 0;
  for (;;) {
    // Each picture is built with the display off and its own palette, no
    // fades; at either end the picture is not built again.
    if (shown_advert != advert_page) {
      frame::DisplayOff();
      graphics::SelectDrawPage(0);
      graphics::SelectShowPage(0);
      graphics::ShowPicture("advert." + frame::IntToText(advert_page));
      shown_advert = advert_page;
      if (advert_page > 1) DrawLeftArrow();
      if (advert_page < kAdvertCount) DrawRightArrow();
      frame::DisplayOn();
    }
    while (AnyPageKey()) hw::Idle();
    while (!AnyPageKey()) hw::Idle();
    if (advert_page > 1 && BackDown()) --advert_page;
    if (advert_page < kAdvertCount && OnDown()) ++advert_page;
    if (CloseDown()) return;
  }
}

}  // namespace menu

#include "menu_check.h"

#include "music/module.h"

namespace mod2bank {

bool MenuLoaderTakes(std::span<const uint8_t> entry, std::string& why) {
  music::DecodedModule decoded;
  const music::ModuleStatus status = music::DecodeModule(entry, false, decoded);
  if (status == music::ModuleStatus::Ok) return true;
  why = music::ModuleStatusText(status);
  return false;
}

}  // namespace mod2bank

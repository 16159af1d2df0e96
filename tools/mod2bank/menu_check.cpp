/*
 * Runs CheckModule on a finished entry and turns any status but Ok into text for Convert.
 */
#include "menu_check.h"

#include "formats/module.h"

namespace mod2bank {

bool MenuLoaderTakes(std::span<const uint8_t> entry, std::string& why) {
  const formats::ModuleStatus status = formats::CheckModule(entry);
  if (status == formats::ModuleStatus::Ok) return true;
  why = formats::ModuleStatusText(status);
  return false;
}

}  // namespace mod2bank

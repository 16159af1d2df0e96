// The one place the converter asks the menu's own module decoder about an
// entry it is about to write.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace mod2bank {

// True when the menu's loader takes `entry` as it is; otherwise false with
// the loader's reason in `why`.
bool MenuLoaderTakes(std::span<const uint8_t> entry, std::string& why);

}  // namespace mod2bank

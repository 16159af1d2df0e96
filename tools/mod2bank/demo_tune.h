// The demo data set's menu tune, composed here note by note: a standard
// four-channel ".mod" file (31 instruments, "M.K.", 8-bit samples) that
// uses only what the menu's sequencer plays, so that vorne-mod2bank turns it
// into "ins.4md" without dropping anything.
#pragma once
#include <cstdint>
#include <vector>

namespace mod2bank {

std::vector<uint8_t> DemoTune();

}  // namespace mod2bank

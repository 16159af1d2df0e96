// The video BIOS calls that change the display: the mode set, the refresh
// switch and the grey sum. They reach the VGA model once it is attached.
#include "hardware/video_bios.h"
#include "machine/machine.h"

namespace hw {

namespace {
machine::Machine& M() { return machine::Machine::Current(); }
}  // namespace

void SetVideoMode(uint8_t mode) {
  if (M().tracing()) M().TraceLine("int", "10 ax=00" + machine::Hex(mode, 2));
  M().video.SetMode(mode);
}

void SetDisplayRefresh(bool on) {
  if (M().tracing()) M().TraceLine("int", std::string("10 ax=120") + (on ? "0" : "1") + " bl=36");
  M().video.SetRefresh(on);
}

void SumToGrey(uint8_t first, uint16_t count) {
  if (M().tracing())
    M().TraceLine("int", "10 ax=101b bx=" + machine::Hex(first, 4) + " cx=" + machine::Hex(count, 4));
}

}  // namespace hw

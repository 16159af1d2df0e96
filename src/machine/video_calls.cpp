// The video BIOS calls that change the display: the mode set, the refresh
// switch and the grey sum. The BIOS keeps the mode, the cursor and the text
// memory; the VGA model gets the registers, the DAC and the graphics memory.
#include "hardware/video_bios.h"
#include "machine/machine.h"

namespace hw {

namespace {
machine::Machine& M() { return machine::Machine::Current(); }
}  // namespace

void SetVideoMode(uint8_t mode) {
  if (M().tracing()) M().TraceLine("int", "10 ax=00" + machine::Hex(mode, 2));
  M().video.SetMode(mode);
  M().vga->SetMode(mode & 0x7F, mode & 0x80);
}

void SetDisplayRefresh(bool on) {
  if (M().tracing()) M().TraceLine("int", std::string("10 ax=120") + (on ? "0" : "1") + " bl=36");
  // Sequencer register 01h bit 5: the picture goes black (DAC entry 0's
  // colour), while sync and the retrace bit keep running.
  M().video.SetRefresh(on);
  M().vga->SetScreenOff(!on);
}

void SumToGrey(uint8_t first, uint16_t count) {
  if (M().tracing())
    M().TraceLine("int", "10 ax=101b bx=" + machine::Hex(first, 4) + " cx=" + machine::Hex(count, 4));
  M().vga->SumToGrey(first, count);
}

}  // namespace hw

// The hardware layer's video BIOS (INT 10h). The BIOS keeps the mode, the
// cursor and the text memory; the calls that change the display (the mode
// set, the refresh switch, the grey sum) also reach the VGA model, which
// has the registers, the DAC and the graphics memory.
#include "hardware/video_bios.h"
#include "machine/machine.h"

namespace hw {

namespace {
machine::Machine& M() { return machine::Machine::Current(); }
using machine::Hex;
}  // namespace

void SetVideoMode(uint8_t mode) {
  if (M().tracing()) M().TraceLine("int", "10 ax=00" + Hex(mode, 2));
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
    M().TraceLine("int", "10 ax=101b bx=" + Hex(first, 4) + " cx=" + Hex(count, 4));
  M().vga->SumToGrey(first, count);
}


void SetCursor(uint8_t row, uint8_t column) {
  if (M().tracing()) M().TraceLine("int", "10 ax=0200 dx=" + Hex(uint32_t(row) << 8 | column, 4));
  M().video.SetCursor(row, column);
}
CursorPosition GetCursor() {
  CursorPosition at{M().video.cursor_row(), M().video.cursor_column()};
  if (M().tracing()) M().TraceLine("int", "10 ax=0300 -> dx=" + Hex(uint32_t(at.row) << 8 | at.column, 4));
  return at;
}
void Teletype(uint8_t ch) {
  if (M().tracing()) M().TraceLine("int", "10 ax=0e" + Hex(ch, 2));
  M().video.Teletype(ch);
}
void WriteString(uint8_t row, uint8_t column, uint8_t attribute, std::string_view text) {
  if (M().tracing())
    M().TraceLine("int", "10 ax=1301 bx=" + Hex(attribute, 4) + " cx=" + Hex(uint32_t(text.size()), 4) +
                             " dx=" + Hex(uint32_t(row) << 8 | column, 4) + " " + machine::QuotedText(text));
  M().video.WriteString(row, column, attribute, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
VideoModeInfo GetVideoMode() {
  if (M().tracing()) M().TraceLine("int", "10 ax=0f00");
  return VideoModeInfo{M().video.mode(), M().video.columns(), 0};
}

}  // namespace hw

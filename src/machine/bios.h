// The machine's BIOS: the handlers that stand in the vectors at power-on.
// The data area they keep is laid out in hardware/bios_data_area.h; the
// keyboard's handler and services are in bios_keyboard.h.
#pragma once

namespace machine::bios {

// INT 08h: counts the tick at 0040:006Ch (the midnight flag after a day),
// calls INT 1Ch and sends the end of interrupt.
void TimerInterrupt();
// Every other vector: returns at once.
void DummyInterrupt();

}  // namespace machine::bios

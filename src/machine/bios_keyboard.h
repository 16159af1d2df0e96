// The machine's BIOS keyboard: the INT 09h handler that stands in vector 9
// at power-on, and the INT 16h services (hardware/keyboard_bios.h).
//
// BIOS data area (segment 40h):
//   17h  shift flags: 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt held,
//        4 Scroll, 5 Num, 6 Caps, 7 Insert on
//   18h  0 left Ctrl, 1 left Alt held, 4-7 Scroll, Num, Caps, Insert held
//   1Ah  buffer head (next to read), 1Ch tail (next free): offsets from 40h
//   1Eh-3Dh  the buffer, 16 words of ASCII (low) and scan code (high);
//        full when tail + 2 (wrapping) is the head, so it holds 15 keys
//   96h  1 last byte was E0h, 2 right Ctrl, 3 right Alt held
#pragma once
#include <cstdint>

namespace machine {

class Machine;

namespace bios_keyboard {

// The power-on INT 09h handler: reads 60h, keeps the flags and the buffer,
// sends EOI.
void KeyboardInterrupt();

// The buffer, read directly (for tests and the services).
bool BufferEmpty(const Machine& m);
int BufferCount(const Machine& m);

}  // namespace bios_keyboard
}  // namespace machine

// The machine's BIOS keyboard: the INT 09h handler that stands in vector 9
// at power-on, and the buffer it fills, which the INT 16h services
// (hw_keyboard_bios.cpp) read. The buffer and the flags are laid out in
// hardware/bios_data_area.h.
#pragma once
#include <cstdint>
#include <optional>

namespace machine {

class Machine;

namespace bios_keyboard {

// The power-on INT 09h handler: reads 60h, keeps the flags and the buffer,
// sends EOI.
void KeyboardInterrupt();

// The buffer, read directly (for tests and the services).
bool BufferEmpty(const Machine& m);
int BufferCount(const Machine& m);
// The buffer's words.
constexpr int kBufferWords = 16;
// The slot after `slot` (an offset from 40h), wrapping at the buffer's end.
uint8_t NextSlot(uint8_t slot);
// The key at the head, left in the buffer; and the head moved past it.
std::optional<uint16_t> Front(const Machine& m);
void Drop(Machine& m);

}  // namespace bios_keyboard
}  // namespace machine

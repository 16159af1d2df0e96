// Port input and output. Every access is a contact point with the machine:
// it costs one ISA bus cycle (1 us of virtual time), and interrupts that
// became due meanwhile are delivered after it.
//
// The ports themselves are named in one header per device family (pic.h,
// pit.h, keyboard_controller.h, game_port.h, dma.h, vga.h,
// sound_blaster.h); device_ports.h gathers their ranges.
#pragma once
#include <cstddef>
#include <cstdint>

namespace hw {

uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);
// REP OUTSB: count bytes to one port, one bus cycle each.
void OutString(uint16_t port, const uint8_t* data, size_t count);

}  // namespace hw

// The PC's own device ports, and the Sound Blaster's sixteen.
//
// The ports the PC's devices decode whatever card is fitted: the program,
// the host and the setup tool all place the sound card by this one table.
// A card whose ports overlap any of them is no card: on the real bus two
// devices would answer, and in the virtual PC the card, mapped last, would
// hide the device. Over the timer (a base of 3Ah puts the DSP's reset port
// on 40h) the program's reset would set the timer's divisor to 1; over the
// interrupt controller (a base of 14h puts the write port on 20h) every
// command to the DSP would be an end of interrupt or a mask, and no key
// would ever arrive.
//
// Only the ports the virtual PC decodes are listed (the VGA's sequencer, DAC,
// bank switch, CRTC and status, not its whole 3C0h-3DFh block; the keyboard
// controller's 60h, 61h and 64h): a machine test pins this table to what the
// machine maps, port by port.
#pragma once
#include <cstdint>

namespace hw {

struct DevicePorts {
  uint16_t first;
  uint16_t last;
  const char* device;
};

inline constexpr DevicePorts kDevicePorts[] = {
    {0x00, 0x0F, "DMA controller"},     {0x20, 0x21, "interrupt controller"}, {0x40, 0x43, "timer"},
    {0x60, 0x61, "keyboard controller"}, {0x64, 0x64, "keyboard controller"},  {0x83, 0x83, "DMA page register"},
    {0x201, 0x201, "game port"},        {0x3C4, 0x3C9, "VGA"},                 {0x3CD, 0x3CD, "VGA"},
    {0x3D4, 0x3D5, "VGA"},              {0x3DA, 0x3DA, "VGA"},
};

// The index in kDevicePorts of the first device whose ports lie in
// first..last, or -1.
constexpr int DeviceIndexInPorts(uint16_t first, uint16_t last) {
  int i = 0;
  for (const auto& d : kDevicePorts) {
    if (d.first <= last && first <= d.last) return i;
    ++i;
  }
  return -1;
}

// The first device whose ports lie in first..last, or null.
inline const DevicePorts* DeviceInPorts(uint16_t first, uint16_t last) {
  const int i = DeviceIndexInPorts(first, last);
  return i < 0 ? nullptr : &kDevicePorts[i];
}

// The Sound Blaster decodes its base port and the fifteen after it.
constexpr uint16_t kSoundBlasterPorts = 16;
// The highest base whose sixteen ports stay below 10000h.
constexpr uint16_t kLastSoundBlasterBase = uint16_t(0x10000 - kSoundBlasterPorts);

// Whether a card at `base` fits the port space and is clear of every device.
constexpr bool SoundBlasterPortsClear(uint32_t base) {
  return base <= kLastSoundBlasterBase &&
         DeviceIndexInPorts(uint16_t(base), uint16_t(base + kSoundBlasterPorts - 1)) < 0;
}

// The interrupt lines a card may use: 0 and 1 are wired to the timer and
// the keyboard, and the program serves no line of the second controller.
constexpr bool SoundBlasterIrqServed(uint32_t irq) { return irq >= 2 && irq <= 7; }

static_assert(SoundBlasterPortsClear(0x220));
static_assert(!SoundBlasterPortsClear(0x3A));   // reset port 40h: the timer
static_assert(!SoundBlasterPortsClear(0x14));   // write port 20h: the interrupt controller
static_assert(!SoundBlasterPortsClear(0xFFF1));  // past the last port

}  // namespace hw

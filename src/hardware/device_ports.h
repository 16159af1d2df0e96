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

#include "hardware/dma.h"
#include "hardware/game_port.h"
#include "hardware/keyboard_controller.h"
#include "hardware/pic.h"
#include "hardware/pit.h"
#include "hardware/sound_blaster.h"
#include "hardware/vga.h"

namespace hw {

// The PC's devices, each with one or more rows below; the machine maps each
// of its devices to its family's rows.
enum class DeviceFamily : uint8_t { Dma, Pic, Timer, KeyboardController, GamePort, Vga };

struct DevicePorts {
  uint16_t first;
  uint16_t last;
  const char* device;
  DeviceFamily family;
};

inline constexpr DevicePorts kDevicePorts[] = {
    {kDmaFirstPort, kDmaLastPort, "DMA controller", DeviceFamily::Dma},
    {kPicCommand, kPicMask, "interrupt controller", DeviceFamily::Pic},
    {kTimerCounter0, kTimerControl, "timer", DeviceFamily::Timer},
    {kKeyboardData, kKeyboardPortB, "keyboard controller", DeviceFamily::KeyboardController},
    {kKeyboardStatus, kKeyboardStatus, "keyboard controller", DeviceFamily::KeyboardController},
    {kDmaPage1, kDmaPage1, "DMA page register", DeviceFamily::Dma},
    {kGamePort, kGamePort, "game port", DeviceFamily::GamePort},
    {kSequencerIndex, kDacData, "VGA", DeviceFamily::Vga},
    {kTsengSegment, kTsengSegment, "VGA", DeviceFamily::Vga},
    {kCrtcIndex, kCrtcData, "VGA", DeviceFamily::Vga},
    {kInputStatus, kInputStatus, "VGA", DeviceFamily::Vga},
};

// Whether `port` is one of `family`'s rows.
constexpr bool FamilyDecodes(DeviceFamily family, uint16_t port) {
  for (const auto& d : kDevicePorts)
    if (d.family == family && d.first <= port && port <= d.last) return true;
  return false;
}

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

// Every named port of a family header is one of its family's rows.
static_assert(FamilyDecodes(DeviceFamily::Pic, kPicCommand) && FamilyDecodes(DeviceFamily::Pic, kPicMask));
static_assert(FamilyDecodes(DeviceFamily::Timer, kTimerCounter0) && FamilyDecodes(DeviceFamily::Timer, kTimerCounter2) &&
              FamilyDecodes(DeviceFamily::Timer, kTimerControl));
static_assert(FamilyDecodes(DeviceFamily::KeyboardController, kKeyboardData) &&
              FamilyDecodes(DeviceFamily::KeyboardController, kKeyboardPortB) &&
              FamilyDecodes(DeviceFamily::KeyboardController, kKeyboardStatus));
static_assert(FamilyDecodes(DeviceFamily::GamePort, kGamePort));
static_assert(FamilyDecodes(DeviceFamily::Dma, kDmaAddress1) && FamilyDecodes(DeviceFamily::Dma, kDmaCount1) &&
              FamilyDecodes(DeviceFamily::Dma, kDmaStatus) && FamilyDecodes(DeviceFamily::Dma, kDmaSingleMask) &&
              FamilyDecodes(DeviceFamily::Dma, kDmaMode) && FamilyDecodes(DeviceFamily::Dma, kDmaClearFlipFlop) &&
              FamilyDecodes(DeviceFamily::Dma, kDmaMasterClear) && FamilyDecodes(DeviceFamily::Dma, kDmaUnmaskAll) &&
              FamilyDecodes(DeviceFamily::Dma, kDmaWriteAllMasks) && FamilyDecodes(DeviceFamily::Dma, kDmaPage1));
static_assert(FamilyDecodes(DeviceFamily::Vga, kSequencerIndex) && FamilyDecodes(DeviceFamily::Vga, kSequencerData) &&
              FamilyDecodes(DeviceFamily::Vga, kDacMask) && FamilyDecodes(DeviceFamily::Vga, kDacReadIndex) &&
              FamilyDecodes(DeviceFamily::Vga, kDacWriteIndex) && FamilyDecodes(DeviceFamily::Vga, kDacData) &&
              FamilyDecodes(DeviceFamily::Vga, kTsengSegment) && FamilyDecodes(DeviceFamily::Vga, kCrtcIndex) &&
              FamilyDecodes(DeviceFamily::Vga, kCrtcData) && FamilyDecodes(DeviceFamily::Vga, kInputStatus));

}  // namespace hw

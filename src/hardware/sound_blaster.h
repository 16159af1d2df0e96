// The Sound Blaster's DSP: its ports from the card's base port B and the
// commands the program and the virtual card share.
//
//   B+6h  W  reset: 1 then 0; AAh is then waiting at B+Ah
//   B+Ah  R  read data
//   B+Ch  W  command or argument byte   R  write status, bit 7 set = busy
//   B+Eh  R  read status, bit 7 set = data waiting; the read acknowledges
//            the 8-bit DMA interrupt
//
// The card decodes B and the fifteen ports after it (the mixer and FM ones
// included).
#pragma once
#include <cstdint>

namespace hw {

constexpr uint16_t kSoundBlasterPorts = 16;
// The highest base whose sixteen ports stay below 10000h.
constexpr uint16_t kLastSoundBlasterBase = uint16_t(0x10000 - kSoundBlasterPorts);

// Offsets from the base port.
constexpr uint16_t kDspReset = 0x6;
constexpr uint16_t kDspReadData = 0xA;
constexpr uint16_t kDspWrite = 0xC;
constexpr uint16_t kDspReadStatus = 0xE;

constexpr uint8_t kDspBusy = 0x80;         // B+Ch read
constexpr uint8_t kDspDataWaiting = 0x80;  // B+Eh read
constexpr uint8_t kDspReady = 0xAA;        // at B+Ah after a reset

// Commands (with their argument bytes).
constexpr uint8_t kDspDirectOutput = 0x10;  // 1: the sample
constexpr uint8_t kDspDmaOutput8 = 0x14;    // 2: length - 1, LSB then MSB
constexpr uint8_t kDspTimeConstant = 0x40;  // 1: 256 - 1000000 / rate
constexpr uint8_t kDspHalt = 0xD0;
constexpr uint8_t kDspSpeakerOn = 0xD1;
constexpr uint8_t kDspSpeakerOff = 0xD3;
constexpr uint8_t kDspContinue = 0xD4;
constexpr uint8_t kDspVersion = 0xE1;
constexpr uint8_t kDspRaiseInterrupt = 0xF2;

}  // namespace hw

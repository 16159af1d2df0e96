// The VGA's ports and registers, with the two SVGA bank schemes the
// program can drive.
//
//   3C4h/3C5h  sequencer index/data: 01h bit 5 screen off; 0Eh the Trident
//              bank (new mode), which the chip takes with bit 1 inverted
//   3C6h       DAC pixel mask
//   3C7h       W: DAC read index; R: DAC state (00b writing, 11b reading)
//   3C8h/3C9h  DAC write index / DAC data (R, G, B; 6 bits each)
//   3CDh       Tseng segment select: bits 0-3 the bank
//   3D4h/3D5h  CRTC index/data: 0Ch/0Dh the start address (high, low)
//   3DAh       input status 1: bit 3 vertical retrace, bit 0 display disabled
#pragma once
#include <cstdint>

namespace hw {

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kSequencerData = 0x3C5;
constexpr uint16_t kDacMask = 0x3C6;
constexpr uint16_t kDacReadIndex = 0x3C7;  // reads give the DAC state
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kTsengSegment = 0x3CD;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus = 0x3DA;

constexpr uint8_t kSeqClocking = 0x01;
constexpr uint8_t kSeqScreenOff = 0x20;  // in kSeqClocking
constexpr uint8_t kSeqTridentBank = 0x0E;
constexpr uint8_t kTridentBankInverted = 0x02;
constexpr uint8_t kCrtcStartHigh = 0x0C;
constexpr uint8_t kCrtcStartLow = 0x0D;

constexpr uint8_t kStatusDisplayDisabled = 0x01;  // in kInputStatus
constexpr uint8_t kStatusVerticalRetrace = 0x08;

}  // namespace hw

// The 8237 DMA controller's ports (00h-0Fh) and channel 1's page register
// (83h): channel 1 is the Sound Blaster's 8-bit channel.
//
//   02h    channel 1 address, LSB then MSB (write: base and current; read: current)
//   03h    channel 1 count, LSB then MSB, length - 1 (write: base and current)
//   08h R  status: bits 0-3 terminal count reached (cleared by the read)
//   0Ah W  single mask: bits 1-0 channel, bit 2 set masks, clear unmasks
//   0Bh W  mode: bits 1-0 channel, 3-2 transfer (10b read from memory),
//          bit 4 auto-initialise, bit 5 decrement, 7-6 single/demand/block
//   0Ch W  clear the byte flip-flop (any value)
//   0Dh W  master clear: every channel masked, flip-flop cleared
//   0Eh W  unmask every channel
//   0Fh W  write all four mask bits
//   83h    channel 1 page (address bits 16-23)
#pragma once
#include <cstdint>

namespace hw {

constexpr uint16_t kDmaFirstPort = 0x00;
constexpr uint16_t kDmaLastPort = 0x0F;
constexpr uint16_t kDmaAddress1 = 0x02;
constexpr uint16_t kDmaCount1 = 0x03;
constexpr uint16_t kDmaStatus = 0x08;
constexpr uint16_t kDmaSingleMask = 0x0A;
constexpr uint16_t kDmaMode = 0x0B;
constexpr uint16_t kDmaClearFlipFlop = 0x0C;
constexpr uint16_t kDmaMasterClear = 0x0D;
constexpr uint16_t kDmaUnmaskAll = 0x0E;
constexpr uint16_t kDmaWriteAllMasks = 0x0F;
constexpr uint16_t kDmaPage1 = 0x83;

// Single mask bytes for channel 1.
constexpr uint8_t kDmaChannel1 = 0x01;
constexpr uint8_t kDmaMaskBit = 0x04;
constexpr uint8_t kDmaMaskChannel1 = kDmaMaskBit | kDmaChannel1;  // 05h
constexpr uint8_t kDmaUnmaskChannel1 = kDmaChannel1;              // 01h

// Mode byte fields.
constexpr uint8_t kDmaChannelBits = 0x03;
constexpr uint8_t kDmaTransferBits = 0x0C;
constexpr uint8_t kDmaReadFromMemory = 0x08;
constexpr uint8_t kDmaAutoInitialise = 0x10;
constexpr uint8_t kDmaDecrement = 0x20;
constexpr uint8_t kDmaSingleTransfer = 0x40;

// 08h: terminal count reached on channel 1.
constexpr uint8_t kDmaTerminalCount1 = 0x02;

}  // namespace hw

// 8237A DMA controller, channel 1 (the Sound Blaster's 8-bit channel).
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
//
// Only channel 1 moves data; the registers of the other channels are taken
// and ignored. The page never carries: after offset FFFFh the transfer goes
// on at 0000h of the same page, as the chip does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace machine {

class Dma {
 public:
  explicit Dma(uint8_t* memory) : memory_(memory) {}

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // DREQ 1: one byte from memory to the device. False, and nothing moved,
  // while the channel is masked or not programmed to read from memory.
  bool TransferToDevice(uint8_t& byte);
  // Up to `count` such transfers in a row into `out`; stops early where the
  // channel masks itself at terminal count. Returns the bytes moved.
  size_t TransferToDevice(uint8_t* out, size_t count);

  bool channel1_masked() const { return masked_; }
  bool auto_initialise() const { return mode_ & 0x10; }
  uint8_t mode() const { return mode_; }
  uint8_t page() const { return page_; }
  uint16_t current_address() const { return current_address_; }
  uint16_t current_count() const { return current_count_; }
  uint32_t physical_address() const { return uint32_t(page_) << 16 | current_address_; }

  // Called when channel 1 goes from masked to unmasked, so that a waiting
  // device can go on.
  std::function<void()> on_unmask;

 private:
  void SetMask(bool masked);
  uint8_t& memory(uint32_t address) { return memory_[address & 0xFFFFF]; }

  uint8_t* memory_;
  bool flip_flop_high_ = false;
  bool masked_ = true;  // the chip comes out of reset with every channel masked
  uint8_t mode_ = 0;
  uint8_t page_ = 0;
  uint16_t base_address_ = 0;
  uint16_t current_address_ = 0;
  uint16_t base_count_ = 0;
  uint16_t current_count_ = 0;
  bool terminal_count_ = false;
};

}  // namespace machine

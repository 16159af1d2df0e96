// 8237A DMA controller, channel 1 (the Sound Blaster's 8-bit channel);
// hardware/dma.h gives the ports.
//
// Only channel 1 moves data; the registers of the other channels are taken
// and ignored. The page never carries: after offset FFFFh the transfer goes
// on at 0000h of the same page, as the chip does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "hardware/dma.h"
#include "machine/device.h"

namespace machine {

class Dma : public Device {
 public:
  explicit Dma(uint8_t* memory) : memory_(memory) {}

  Attachment attachment() const override { return {.family = hw::DeviceFamily::Dma}; }
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  // The sound line's channel must be masked again.
  void EndCheck(std::vector<std::string>& lines) const override;

  // DREQ 1: one byte from memory to the device. False, and nothing moved,
  // while the channel is masked or not programmed to read from memory.
  bool TransferToDevice(uint8_t& byte);
  // Up to `count` such transfers in a row into `out`; stops early where the
  // channel masks itself at terminal count. Returns the bytes moved.
  size_t TransferToDevice(uint8_t* out, size_t count);

  bool channel1_masked() const { return masked_; }
  bool auto_initialise() const { return mode_ & hw::kDmaAutoInitialise; }
  uint8_t mode() const { return mode_; }
  uint8_t page() const { return page_; }
  uint16_t current_address() const { return current_address_; }
  uint16_t current_count() const { return current_count_; }
  uint32_t physical_address() const { return uint32_t(page_) << 16 | current_address_; }

  // Called when channel 1 goes from masked to unmasked, so that a waiting
  // device can go on.
  std::function<void()> on_unmask;
  // Called before every access to the controller's ports, so that a device
  // in the middle of a transfer can pull its due bytes before the
  // registers change under it.
  std::function<void()> before_access;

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

/*
 * Models the registers of one DMA channel and moves its bytes. Port writes load the base and
 * current address and count a byte at a time through a shared flip-flop; the device then pulls
 * data with TransferToDevice, which advances the current pair. At terminal count that pair is
 * reloaded from the base values, or the channel masks itself.
 */
#include "machine/dma.h"

#include <algorithm>
#include <cstring>

namespace machine {

namespace {
// One byte of a 16-bit register through the flip-flop.
void WriteHalf(uint16_t& reg, uint8_t value, bool high) {
  reg = high ? uint16_t((reg & 0x00FF) | value << 8) : uint16_t((reg & 0xFF00) | value);
}
}  // namespace

void Dma::EndCheck(std::vector<std::string>& lines) const {
  if (!masked_) lines.push_back("DMA channel 1 left unmasked");
}

uint8_t Dma::In(uint16_t port) {
  if (before_access) before_access();
  switch (port) {
    case hw::kDmaAddress1:
    case hw::kDmaCount1: {
      // Reads give the current registers, so a program sees the progress of the transfer, not the
      // values it wrote.
      uint16_t reg = port == hw::kDmaAddress1 ? current_address_ : current_count_;
      uint8_t value = flip_flop_high_ ? uint8_t(reg >> 8) : uint8_t(reg);
      // One flip-flop serves both registers, for reads and writes alike: an odd number of accesses
      // swaps the halves of the next pair.
      flip_flop_high_ = !flip_flop_high_;
      return value;
    }
    case hw::kDmaStatus: {
      uint8_t value = terminal_count_ ? hw::kDmaTerminalCount1 : 0x00;
      // Terminal count is reported once; the read clears it.
      terminal_count_ = false;
      return value;
    }
    case hw::kDmaPage1:
      return page_;
    default:
      return 0xFF;
  }
}

void Dma::Out(uint16_t port, uint8_t value) {
  if (before_access) before_access();
  switch (port) {
    case hw::kDmaAddress1:
      WriteHalf(base_address_, value, flip_flop_high_);
      current_address_ = base_address_;
      flip_flop_high_ = !flip_flop_high_;
      break;
    case hw::kDmaCount1:
      WriteHalf(base_count_, value, flip_flop_high_);
      current_count_ = base_count_;
      flip_flop_high_ = !flip_flop_high_;
      break;
    case hw::kDmaSingleMask:
      if ((value & hw::kDmaChannelBits) == hw::kDmaChannel1) SetMask(value & hw::kDmaMaskBit);
      break;
    case hw::kDmaMode:
      if ((value & hw::kDmaChannelBits) == hw::kDmaChannel1) mode_ = value;
      break;
    case hw::kDmaClearFlipFlop:
      flip_flop_high_ = false;
      break;
    case hw::kDmaMasterClear:
      flip_flop_high_ = false;
      terminal_count_ = false;
      SetMask(true);
      break;
    case hw::kDmaUnmaskAll:
      SetMask(false);
      break;
    case hw::kDmaWriteAllMasks:
      SetMask(value & 0x02);  // bit n masks channel n
      break;
    case hw::kDmaPage1:
      page_ = value;
      break;
    default:
      break;  // the other channels' registers
  }
}

void Dma::SetMask(bool masked) {
  bool was_masked = masked_;
  masked_ = masked;
  // The mask is already lifted here, so the callback can transfer at once. Unmasking an open
  // channel does not call it.
  if (was_masked && !masked && on_unmask) on_unmask();
}

bool Dma::TransferToDevice(uint8_t& byte) { return TransferToDevice(&byte, 1) == 1; }

size_t Dma::TransferToDevice(uint8_t* out, size_t count) {
  if (masked_ || (mode_ & hw::kDmaTransferBits) != hw::kDmaReadFromMemory) return 0;
  const uint32_t page = uint32_t(page_) << 16;
  const bool decrement = mode_ & hw::kDmaDecrement;
  size_t moved = 0;
  // The count register holds the bytes left minus one, so a count of 0 still moves one byte.
  while (moved < count) {
    // A run that neither reaches terminal count nor wraps the address.
    size_t run = std::min<size_t>(count - moved, size_t(current_count_) + 1);
    if (decrement) {
      run = std::min<size_t>(run, size_t(current_address_) + 1);
      for (size_t i = 0; i < run; ++i) out[moved + i] = memory(page | uint16_t(current_address_ - i));
    } else {
      // From offset FFF0h at most 16 bytes fit before the wrap to 0000h; the next run takes up the
      // rest.
      run = std::min<size_t>(run, 0x10000 - size_t(current_address_));
      std::memcpy(out + moved, &memory(page | current_address_), run);
    }
    moved += run;
    current_address_ = uint16_t(decrement ? current_address_ - run : current_address_ + run);
    // Worked out before the count changes: 0FFFh less a run of 1000h leaves FFFFh.
    const bool terminal = run == size_t(current_count_) + 1;
    current_count_ = uint16_t(current_count_ - run);
    if (terminal) {
      // Terminal count: the count rolled from 0 to FFFFh.
      terminal_count_ = true;
      // With auto-initialise the loop carries on from the base values, so one call can span
      // several blocks.
      if (mode_ & hw::kDmaAutoInitialise) {
        current_address_ = base_address_;
        current_count_ = base_count_;
      } else {
        masked_ = true;
        break;
      }
    }
  }
  return moved;
}

}  // namespace machine

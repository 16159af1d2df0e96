#include "machine/dma.h"

#include <algorithm>
#include <cstring>

namespace machine {

namespace {
constexpr uint16_t kAddress1 = 0x02;
constexpr uint16_t kCount1 = 0x03;
constexpr uint16_t kStatus = 0x08;
constexpr uint16_t kSingleMask = 0x0A;
constexpr uint16_t kMode = 0x0B;
constexpr uint16_t kClearFlipFlop = 0x0C;
constexpr uint16_t kMasterClear = 0x0D;
constexpr uint16_t kUnmaskAll = 0x0E;
constexpr uint16_t kWriteAllMasks = 0x0F;
constexpr uint16_t kPage1 = 0x83;

constexpr uint8_t kTransferMask = 0x0C;
constexpr uint8_t kReadFromMemory = 0x08;

// One byte of a 16-bit register through the flip-flop.
void WriteHalf(uint16_t& reg, uint8_t value, bool high) {
  reg = high ? uint16_t((reg & 0x00FF) | value << 8) : uint16_t((reg & 0xFF00) | value);
}
}  // namespace

uint8_t Dma::In(uint16_t port) {
  switch (port) {
    case kAddress1:
    case kCount1: {
      uint16_t reg = port == kAddress1 ? current_address_ : current_count_;
      uint8_t value = flip_flop_high_ ? uint8_t(reg >> 8) : uint8_t(reg);
      flip_flop_high_ = !flip_flop_high_;
      return value;
    }
    case kStatus: {
      uint8_t value = terminal_count_ ? 0x02 : 0x00;
      terminal_count_ = false;
      return value;
    }
    case kPage1:
      return page_;
    default:
      return 0xFF;
  }
}

void Dma::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kAddress1:
      WriteHalf(base_address_, value, flip_flop_high_);
      current_address_ = base_address_;
      flip_flop_high_ = !flip_flop_high_;
      break;
    case kCount1:
      WriteHalf(base_count_, value, flip_flop_high_);
      current_count_ = base_count_;
      flip_flop_high_ = !flip_flop_high_;
      break;
    case kSingleMask:
      if ((value & 3) == 1) SetMask(value & 0x04);
      break;
    case kMode:
      if ((value & 3) == 1) mode_ = value;
      break;
    case kClearFlipFlop:
      flip_flop_high_ = false;
      break;
    case kMasterClear:
      flip_flop_high_ = false;
      terminal_count_ = false;
      SetMask(true);
      break;
    case kUnmaskAll:
      SetMask(false);
      break;
    case kWriteAllMasks:
      SetMask(value & 0x02);
      break;
    case kPage1:
      page_ = value;
      break;
    default:
      break;  // the other channels' registers
  }
}

void Dma::SetMask(bool masked) {
  bool was_masked = masked_;
  masked_ = masked;
  if (was_masked && !masked && on_unmask) on_unmask();
}

bool Dma::TransferToDevice(uint8_t& byte) { return TransferToDevice(&byte, 1) == 1; }

size_t Dma::TransferToDevice(uint8_t* out, size_t count) {
  if (masked_ || (mode_ & kTransferMask) != kReadFromMemory) return 0;
  const uint32_t page = uint32_t(page_) << 16;
  const bool decrement = mode_ & 0x20;
  size_t moved = 0;
  while (moved < count) {
    // A run that neither reaches terminal count nor wraps the address.
    size_t run = std::min<size_t>(count - moved, size_t(current_count_) + 1);
    if (decrement) {
      run = std::min<size_t>(run, size_t(current_address_) + 1);
      for (size_t i = 0; i < run; ++i) out[moved + i] = memory(page | uint16_t(current_address_ - i));
    } else {
      run = std::min<size_t>(run, 0x10000 - size_t(current_address_));
      std::memcpy(out + moved, &memory(page | current_address_), run);
    }
    moved += run;
    current_address_ = uint16_t(decrement ? current_address_ - run : current_address_ + run);
    const bool terminal = run == size_t(current_count_) + 1;
    current_count_ = uint16_t(current_count_ - run);
    if (terminal) {
      // Terminal count: the count rolled from 0 to FFFFh.
      terminal_count_ = true;
      if (mode_ & 0x10) {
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

#include "machine/vga.h"

#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "machine/vga_timing.h"

namespace machine {

namespace {
using hw::kCrtcData;
using hw::kCrtcIndex;
using hw::kCrtcStartHigh;
using hw::kCrtcStartLow;
using hw::kDacData;
using hw::kDacMask;
using hw::kDacReadIndex;
using hw::kDacWriteIndex;
using hw::kInputStatus;
using hw::kSeqClocking;
using hw::kSeqTridentBank;
using hw::kSequencerData;
using hw::kSequencerIndex;
using hw::kTsengSegment;
}  // namespace

Vga::Vga(Machine& machine) : machine_(machine) {}

void Vga::PowerOn() {
  // Byte i is A5h ^ (13i / 8) mod 256, which repeats every 2048 bytes
  // (13 x 2048 is a multiple of 8 x 256): the first period, then copies.
  constexpr uint32_t kPeriod = 2048;
  static_assert(13 * kPeriod % (8 * 256) == 0 && kVideoMemorySize % kPeriod == 0);
  // Built by appending, so that no pass clears it first.
  uint8_t period[kPeriod];
  for (uint32_t i = 0; i < kPeriod; ++i) period[i] = uint8_t(0xA5 ^ (i * 13 >> 3));
  memory_.clear();
  memory_.reserve(kVideoMemorySize);
  for (uint32_t at = 0; at < kVideoMemorySize; at += kPeriod) memory_.insert(memory_.end(), period, period + kPeriod);
  // The window holds bank 0, the same bytes.
  for (uint32_t at = 0; at < kBankSize; at += kPeriod) std::memcpy(machine_.memory() + kWindowBase + at, period, kPeriod);
  SetMode(3, false);
}

uint8_t Vga::VideoByte(uint32_t linear) const {
  linear %= kVideoMemorySize;
  if (linear / kBankSize == bank_) return machine_.memory()[kWindowBase + linear % kBankSize];
  return memory_[linear];
}

void Vga::ReadVideo(uint32_t linear, uint8_t* out, uint32_t count) const {
  linear %= kVideoMemorySize;
  while (count > 0) {
    // Up to the end of this bank, from the window or from the banks' store.
    uint32_t run = std::min(count, kBankSize - linear % kBankSize);
    const uint8_t* from = linear / kBankSize == bank_ ? machine_.memory() + kWindowBase + linear % kBankSize
                                                      : memory_.data() + linear;
    std::copy(from, from + run, out);
    out += run;
    count -= run;
    linear = (linear + run) % kVideoMemorySize;
  }
}

void Vga::PokeVideo(uint32_t linear, uint8_t value) {
  linear %= kVideoMemorySize;
  if (linear / kBankSize == bank_)
    machine_.memory()[kWindowBase + linear % kBankSize] = value;
  else
    memory_[linear] = value;
}

void Vga::SelectBank(uint8_t bank) {
  bank &= uint8_t(kVideoMemorySize / kBankSize - 1);  // 256 KB: banks 0..3
  if (bank == bank_) return;
  uint8_t* window = machine_.memory() + kWindowBase;
  std::memcpy(memory_.data() + bank_ * kBankSize, window, kBankSize);
  std::memcpy(window, memory_.data() + bank * kBankSize, kBankSize);
  bank_ = bank;
}

void Vga::LatchStartAddress() const {
  if (!start_pending_) return;
  uint64_t retrace = vga_timing::RetraceStartNs(vga_timing::NextRetraceFrame(start_written_ns_));
  if (machine_.now_ns() >= retrace) {
    uint16_t start = uint16_t(crtc_[kCrtcStartHigh] << 8 | crtc_[kCrtcStartLow]);
    if (start != latched_start_) ++display_generation_;
    latched_start_ = start;
    start_pending_ = false;
  }
}

uint16_t Vga::displayed_start() const {
  LatchStartAddress();
  return latched_start_;
}

uint8_t Vga::In(uint16_t port) {
  switch (port) {
    case kSequencerIndex:
      return sequencer_index_;
    case kSequencerData:
      return sequencer_[sequencer_index_ & 0x0F];
    case kDacMask:
      return dac_mask_;
    case kDacReadIndex:
      return dac_reading_ ? 0x03 : 0x00;
    case kDacWriteIndex:
      return dac_write_index_;
    case kDacData: {
      uint8_t value = dac_[dac_read_index_ * 3 + dac_read_component_];
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        ++dac_read_index_;  // wraps from FFh to 00h
      }
      return value;
    }
    case kTsengSegment:
      return tseng_segment_;
    case kCrtcIndex:
      return crtc_index_;
    case kCrtcData:
      return crtc_[crtc_index_ & 0x1F];
    case kInputStatus: {
      uint64_t now = machine_.now_ns();
      uint64_t dot = now * 1007 / 40000 % vga_timing::kDotsPerFrame;
      bool active = dot / vga_timing::kDotsPerLine < 400 && dot % vga_timing::kDotsPerLine < 640;
      return uint8_t((vga_timing::InRetrace(now) ? hw::kStatusVerticalRetrace : 0) | (active ? 0 : hw::kStatusDisplayDisabled));
    }
    default:
      return 0xFF;
  }
}

void Vga::OutSpan(uint16_t port, const uint8_t* data, size_t count) {
  ++display_generation_;  // a palette load, or sequencer writes
  if (port != kDacData) {
    for (size_t i = 0; i < count; ++i) Out(port, data[i]);
    return;
  }
  // As WriteDacData byte by byte: from the entry and component the index
  // points at, round the 768 bytes of the table (past entry FFh the index
  // wraps to 00h), in runs up to the table's end.
  size_t at = size_t(dac_write_index_) * 3 + dac_write_component_;
  while (count > 0) {
    size_t run = std::min(count, dac_.size() - at);
    for (size_t i = 0; i < run; ++i) dac_[at + i] = data[i] & 0x3F;
    data += run;
    count -= run;
    at = (at + run) % dac_.size();
  }
  dac_write_index_ = uint8_t(at / 3);
  dac_write_component_ = uint8_t(at % 3);
}

void Vga::Out(uint16_t port, uint8_t value) {
  // The palette loads and fades write the data port most of all.
  if (port == kDacData) {
    ++display_generation_;
    WriteDacData(value);
    return;
  }
  switch (port) {
    case kSequencerIndex:
      sequencer_index_ = value;
      break;
    case kSequencerData: {
      uint8_t index = sequencer_index_ & 0x0F;
      if (index == kSeqTridentBank) {
        // The chip takes bit 1 of the bank number inverted on writes.
        value ^= hw::kTridentBankInverted;
        SelectBank(value & 0x0F);
      }
      if (index == kSeqClocking) ++display_generation_;
      sequencer_[index] = value;
      break;
    }
    case kDacMask:
      ++display_generation_;
      dac_mask_ = value;
      break;
    case kDacReadIndex:
      dac_read_index_ = value;
      dac_read_component_ = 0;
      dac_reading_ = true;
      break;
    case kDacWriteIndex:
      dac_write_index_ = value;
      dac_write_component_ = 0;
      dac_reading_ = false;
      break;
    case kTsengSegment:
      tseng_segment_ = value;
      SelectBank(value & 0x0F);
      break;
    case kCrtcIndex:
      crtc_index_ = value;
      break;
    case kCrtcData: {
      uint8_t index = crtc_index_ & 0x1F;
      if (index == kCrtcStartHigh || index == kCrtcStartLow) {
        LatchStartAddress();  // an earlier write may have been latched already
        start_pending_ = true;
        start_written_ns_ = machine_.now_ns();
      }
      crtc_[index] = value;
      break;
    }
    default:
      break;
  }
}

void Vga::SetScreenOff(bool off) {
  ++display_generation_;
  sequencer_[kSeqClocking] = uint8_t((sequencer_[kSeqClocking] & ~hw::kSeqScreenOff) | (off ? hw::kSeqScreenOff : 0));
}

void Vga::SetMode(uint8_t mode, bool keep_memory) {
  ++display_generation_;
  SelectBank(0);
  tseng_segment_ = 0;
  sequencer_ = {};
  sequencer_[kSeqClocking] = mode == 0x13 ? 0x01 : 0x00;
  sequencer_[0x02] = 0x0F;
  sequencer_[0x04] = mode == 0x13 ? 0x0E : 0x06;
  crtc_ = {};
  latched_start_ = 0;
  start_pending_ = false;
  mode_ = mode;
  dac_ = DefaultDac(mode);
  dac_mask_ = 0xFF;
  dac_write_index_ = dac_read_index_ = 0;
  dac_write_component_ = dac_read_component_ = 0;
  dac_reading_ = false;
  if (keep_memory) return;
  uint8_t* window = machine_.memory() + kWindowBase;
  if (mode == 0x13) {
    // Only the 64 KB at A000h with bank 0: page 0.
    std::memset(window, 0, kBankSize);
  } else if (mode == 0x12) {
    // 38400 bytes in each of the four planes: bytes 0..153599 of the linear
    // view, both 64 KB pages and part of the third.
    std::memset(window, 0, kBankSize);
    std::fill(memory_.begin() + kBankSize, memory_.begin() + 153600, 0);
  }
}

void Vga::SumToGrey(uint8_t first, uint16_t count) {
  ++display_generation_;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = &dac_[(first + i) % 256 * 3];
    uint8_t grey = uint8_t((77 * entry[0] + 151 * entry[1] + 28 * entry[2] + 128) >> 8);
    entry[0] = entry[1] = entry[2] = grey;
  }
}

std::array<uint8_t, 768> DefaultDac(uint8_t mode) {
  std::array<uint8_t, 768> dac{};
  auto set = [&](int i, int r, int g, int b) {
    dac[i * 3] = uint8_t(r);
    dac[i * 3 + 1] = uint8_t(g);
    dac[i * 3 + 2] = uint8_t(b);
  };
  if (mode != 0x13) {
    // The 64 EGA colours: bits 2, 1, 0 two thirds of red, green, blue, bits
    // 5, 4, 3 one third.
    for (int i = 0; i < 64; ++i)
      set(i, ((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21, ((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21,
          (i & 1) * 42 + ((i >> 3) & 1) * 21);
    return dac;
  }
  // 0-15: the text colours (brown has its green halved).
  for (int i = 0; i < 16; ++i) {
    int high = i & 8 ? 21 : 0;
    int r = (i & 4 ? 42 : 0) + high, g = (i & 2 ? 42 : 0) + high, b = (i & 1 ? 42 : 0) + high;
    if (i == 6) g = 21;
    set(i, r, g, b);
  }
  // 16-31: a grey ramp from black to white.
  static constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, kGreys[i], kGreys[i], kGreys[i]);
  // 32-247: 24 hues round the colour wheel (blue, magenta, red, yellow,
  // green, cyan) at three saturations for each of three intensities.
  static constexpr uint8_t kHigh[3] = {63, 28, 16};
  int index = 32;
  for (int level = 0; level < 3; ++level) {
    int high = kHigh[level];
    for (int saturation = 0; saturation < 3; ++saturation) {
      int low = high * saturation * 2 / 7;  // 0, 2/7, 4/7 of the intensity
      int steps[5];
      for (int k = 0; k < 5; ++k) steps[k] = low + (high - low) * k / 4;
      for (int hue = 0; hue < 24; ++hue) {
        int segment = hue / 4, k = hue % 4;
        int up = steps[k], down = steps[4 - k];
        int r = low, g = low, b = low;
        switch (segment) {
          case 0: r = up, b = high; break;     // blue to magenta
          case 1: r = high, b = down; break;   // magenta to red
          case 2: r = high, g = up; break;     // red to yellow
          case 3: r = down, g = high; break;   // yellow to green
          case 4: g = high, b = up; break;     // green to cyan
          default: g = down, b = high; break;  // cyan to blue
        }
        set(index++, r, g, b);
      }
    }
  }
  // 248-255 stay black.
  return dac;
}

}  // namespace machine

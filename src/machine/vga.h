// The VGA, with the two SVGA bank schemes the program can drive; its ports
// and registers are in hardware/vga.h. The Trident bank is stored as
// written XOR 2.
//
// Video memory is one flat 256 KB array (chained memory as the Tseng and
// Trident chips lay it out). The A000h window is the machine's own memory at
// A0000h..AFFFFh and always holds the selected bank's 64 KB; a bank switch
// stores the window back into video memory and loads the new bank into it.
// Both bank registers select the one bank that reads and writes go to: the
// program never reads the screen back, so the Tseng chips' separate read
// bank (0 after the program's writes) is not modelled.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hardware/vga.h"
#include "machine/device.h"

namespace machine {

class Machine;

class Vga : public Device {
 public:
  static constexpr uint32_t kVideoMemorySize = 256 * 1024;
  static constexpr uint32_t kBankSize = 0x10000;
  static constexpr uint32_t kWindowBase = 0xA0000;
  static constexpr uint32_t kScreenBytes = 64000;

  explicit Vga(Machine& machine);
  // Seeds video memory with a non-zero pattern, as real memory powers on
  // with arbitrary contents, and sets mode 3.
  void PowerOn();

  Attachment attachment() const override { return {.family = hw::DeviceFamily::Vga}; }
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  // The sequencer's and the DAC's ports take a string output (the palette
  // loads) as one span, as Out one at a time.
  bool TakesSpan(uint16_t port) const override { return port >= hw::kSequencerIndex && port <= hw::kDacData; }
  void OutSpan(uint16_t port, const uint8_t* data, size_t count) override;

  // The video BIOS's part of a mode set: registers, default DAC, the mode's
  // memory clear (unless keep_memory), bank and start address back to 0.
  void SetMode(uint8_t mode, bool keep_memory);
  // INT 10h AX=101Bh: each of `count` entries from `first` gets its
  // luminance in all three components.
  void SumToGrey(uint8_t first, uint16_t count);
  void SetScreenOff(bool off);

  uint8_t mode() const { return mode_; }
  uint8_t bank() const { return bank_; }
  bool screen_off() const { return sequencer_[hw::kSeqClocking] & hw::kSeqScreenOff; }
  // The start address the CRTC has latched by now: the registers' value as
  // of the last start of vertical retrace.
  uint16_t displayed_start() const;
  uint16_t start_register() const { return uint16_t(crtc_[hw::kCrtcStartHigh] << 8 | crtc_[hw::kCrtcStartLow]); }
  const std::array<uint8_t, 768>& dac() const { return dac_; }
  uint8_t dac_mask() const { return dac_mask_; }
  uint8_t sequencer(uint8_t index) const { return sequencer_[index & 0x0F]; }
  // Counts the changes to how the display shows video memory: a DAC entry
  // or the mask written, the start address latched at a new value, a mode
  // set, the screen turned off or on. Video memory's own bytes are not
  // counted (the program writes them straight through the window); a host
  // that presents only on a change compares those itself.
  uint64_t display_generation() const {
    LatchStartAddress();
    return display_generation_;
  }

  // A byte of video memory, seen through the window where the window holds
  // it (the window is the newer copy of the selected bank).
  uint8_t VideoByte(uint32_t linear) const;
  // `count` bytes from `linear` on, as VideoByte gives them, wrapping at
  // the end of video memory.
  void ReadVideo(uint32_t linear, uint8_t* out, uint32_t count) const;
  // Writes a byte of video memory wherever it lives now (window or bank).
  void PokeVideo(uint32_t linear, uint8_t value);

 private:
  friend class ReusableMachine;  // machine/reset.h
  // Out of line, so that the frequent register writes (the DAC) save no
  // registers for the rare ones that copy a bank or latch the start.
  [[gnu::noinline]] void SelectBank(uint8_t bank);
  [[gnu::noinline]] void LatchStartAddress() const;

  Machine& machine_;
  std::vector<uint8_t> memory_;  // the banks not in the window; made by PowerOn
  uint8_t mode_ = 3;
  uint8_t bank_ = 0;
  uint8_t sequencer_index_ = 0;
  std::array<uint8_t, 16> sequencer_{};
  uint8_t crtc_index_ = 0;
  std::array<uint8_t, 32> crtc_{};
  uint8_t tseng_segment_ = 0;

  // The start address latch: the CRTC loads the registers at the start of
  // each vertical retrace. Worked out when needed from the time of the last
  // register write instead of an event every frame.
  mutable uint16_t latched_start_ = 0;
  mutable bool start_pending_ = false;
  mutable uint64_t start_written_ns_ = 0;
  mutable uint64_t display_generation_ = 0;

  std::array<uint8_t, 768> dac_{};
  uint8_t dac_mask_ = 0xFF;
  void WriteDacData(uint8_t value) {
    dac_[dac_write_index_ * 3 + dac_write_component_] = value & 0x3F;
    if (++dac_write_component_ == 3) {
      dac_write_component_ = 0;
      ++dac_write_index_;  // wraps from FFh to 00h
    }
  }
  uint8_t dac_write_index_ = 0;
  uint8_t dac_read_index_ = 0;
  uint8_t dac_write_component_ = 0;
  uint8_t dac_read_component_ = 0;
  bool dac_reading_ = false;
};

// The default DAC contents a mode set loads.
std::array<uint8_t, 768> DefaultDac(uint8_t mode);

// What the display shows at this moment, a function of the VGA's state
// alone: mode 13h as 320 x 200 palette indexes (64000 bytes from 4 x the
// latched start address, all 0 while the screen is off, since the screen
// then shows DAC entry 0's colour), with the DAC; text mode 3 as 720 x 400
// RGB pixels (9-dot cells, 16 scan lines each); other modes as black.
struct DisplayedFrame {
  int width = 0;
  int height = 0;
  bool indexed = false;
  std::vector<uint8_t> indexes;  // indexed frames: width x height
  std::array<uint8_t, 768> dac{};
  std::vector<uint8_t> rgb;      // every frame: width x height x 3, 8 bits each
};
DisplayedFrame DisplayFrame(const Machine& machine);

// The parts of DisplayFrame for a host that looks the page up itself: an
// indexed frame's Vga::kScreenBytes indexes into `out`, as DisplayFrame
// gives them (false, `out` untouched, when the frame is not indexed); the
// colours DisplayFrame gives the 256 DAC entries, as 0xRRGGBB.
bool DisplayedIndexes(const Machine& machine, uint8_t* out);
void DacColours(const Vga& vga, uint32_t* out);

}  // namespace machine

// The screen, its pages, the palettes and the fades.
#include <algorithm>
#include <cstring>

#include "frame/frame.h"
#include "graphics/graphics.h"
#include "hardware/cpu.h"
#include "hardware/memory.h"
#include "hardware/ports.h"
#include "hardware/vga.h"
#include "hardware/video_bios.h"
#include "music/music_volume.h"
#include "settings/settings.h"

namespace graphics {

Palette PicturePalette{};
Palette CurrentPalette{};
PageOperation SelectDrawPage = nullptr;
PageOperation SelectShowPage = nullptr;

namespace {

using hw::kCrtcData;
using hw::kCrtcIndex;
using hw::kDacData;
using hw::kDacReadIndex;
using hw::kDacWriteIndex;
using hw::kSequencerData;
using hw::kSequencerIndex;
using hw::kTsengSegment;

Palette FadePalette{};

// Tseng Labs ET3000/ET4000: the segment select register.
void TsengDrawPage(uint8_t page) { hw::Out(kTsengSegment, page); }

// Trident: sequencer register 0Eh, whose bit 1 the chip takes inverted.
void TridentDrawPage(uint8_t page) {
  hw::Out(kSequencerIndex, hw::kSeqTridentBank);
  hw::Out(kSequencerData, uint8_t(page ^ hw::kTridentBankInverted));
}

// Both SVGA chips show page p from start address p x 16384 (in 4-byte
// units: 64 KB into video memory for page 1).
void CrtcShowPage(uint8_t page) {
  uint16_t start = uint16_t(page * 16384);
  hw::Out(kCrtcIndex, hw::kCrtcStartHigh);
  hw::Out(kCrtcData, uint8_t(start >> 8));
  hw::Out(kCrtcIndex, hw::kCrtcStartLow);
  hw::Out(kCrtcData, uint8_t(start & 0xFF));
}

// A plain VGA has one page: what is drawn "on page 1" lands on it.
void SinglePage(uint8_t) {}

void ClearDrawPage() { std::memset(hw::RealPointer(hw::kGraphicsSegment, 0), 0, kScreenBytes); }

// The graphics clean-up repeats the -RUN gate: without it the program ends
// with 255 whatever code it was ending with.
void GraphicsCleanup() {
  if (!frame::HasArgument("-RUN")) frame::EndProgram(frame::kExitFatal);
}

}  // namespace

void ResetState() {
  PicturePalette = {};
  CurrentPalette = {};
  FadePalette = {};
  SelectDrawPage = nullptr;
  SelectShowPage = nullptr;
  FontHandle = 0;
  FontSize = 0;
  FrameHandles.fill(0);
}

void InitGraphics() {
  switch (settings::ConfigRecord.VideoCard) {
    case 0:
      SelectDrawPage = TsengDrawPage;
      SelectShowPage = CrtcShowPage;
      break;
    case 1:
      SelectDrawPage = TridentDrawPage;
      SelectShowPage = CrtcShowPage;
      break;
    default:
      // 2, and any value above it, is the single-page VGA.
      SelectDrawPage = SinglePage;
      SelectShowPage = SinglePage;
      break;
  }
  FontHandle = 0;
  FontSize = 0;
  FrameHandles.fill(0);
  frame::AddCleanup(GraphicsCleanup);
}

void InitScreen() {
  if (hw::GetVideoMode().mode == 0x13) {
    SelectDrawPage(0);
    ClearDrawPage();
    SelectDrawPage(1);
    ClearDrawPage();
  } else {
    hw::SetVideoMode(0x12);
    hw::SetVideoMode(0x13);
  }
  SelectDrawPage(0);
  SelectShowPage(0);
}

void SetPalette(const Palette& palette) {
  // Wait while the retrace bit is up, then until it rises: the start of the
  // next vertical retrace, one load per displayed frame.
  hw::WaitVerticalRetrace();
  hw::Out(kDacWriteIndex, 0);
  if (settings::ConfigRecord.SlowPalette) {
    for (uint8_t value : palette) hw::Out(kDacData, value);
  } else {
    hw::OutString(kDacData, palette.data(), palette.size());
  }
}

void ApplyPalette() {
  SetPalette(PicturePalette);
  if (settings::ConfigRecord.GreyScale != 1) return;
  // 255 registers from 0: entry 255 keeps its colour.
  hw::SumToGrey(0, 255);
  hw::Out(kDacReadIndex, 0);
  for (uint8_t& value : PicturePalette) value = hw::In(kDacData);
  CurrentPalette = PicturePalette;
}

void FadeOut() {
  FadePalette = CurrentPalette;
  bool changed;
  do {
    changed = false;
    for (uint8_t& value : FadePalette)
      if (value > 0) {
        --value;
        changed = true;
      }
    if (music::MasterVolume > 10) music::MasterVolume = uint8_t(music::MasterVolume - 10);
    SetPalette(FadePalette);
  } while (changed);
}

void FadeIn() {
  FadePalette.fill(0);
  bool changed;
  do {
    changed = false;
    for (size_t i = 0; i < FadePalette.size(); ++i)
      if (FadePalette[i] < CurrentPalette[i]) {
        ++FadePalette[i];
        changed = true;
      }
    music::MasterVolume = music::MasterVolume >= 245 ? 255 : uint8_t(music::MasterVolume + 10);
    SetPalette(FadePalette);
  } while (changed);
}

}  // namespace graphics

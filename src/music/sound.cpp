#include "music/sound.h"

#include <cstring>
#include <vector>

#include "frame/frame.h"
#include "hardware/device_ports.h"
#include "hardware/dma.h"
#include "hardware/memory.h"
#include "hardware/pic.h"
#include "hardware/ports.h"
#include "hardware/sound_blaster.h"
#include "music/mixer.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "settings/settings.h"

namespace music {

uint16_t OutputRate = 0;
uint16_t BlockLength = 0;
uint32_t DmaBufferAddress = 0;
uint16_t WritePosition = 0;
uint8_t DmaPage = 0;
uint16_t DmaAddress = 0;
hw::InterruptHandler SavedVector = nullptr;
uint16_t ResetPort = 0, ReadDataPort = 0, WritePort = 0, ReadStatusPort = 0;
bool CardSilent = false;

namespace {

// Single transfer, address increment, auto-initialise, read from memory, channel 1.
constexpr uint8_t kModeRingChannel1 =
    hw::kDmaSingleTransfer | hw::kDmaAutoInitialise | hw::kDmaReadFromMemory | hw::kDmaChannel1;
static_assert(kModeRingChannel1 == 0x59);

using hw::kDspDmaOutput8;
using hw::kDspHalt;
using hw::kDspReady;
using hw::kDspSpeakerOn;
using hw::kDspTimeConstant;

constexpr uint32_t kProbeBytes = 32768;
constexpr uint32_t kSpareBytes = 100;

bool IsSoundBlaster() {
  return formats::IsSoundBlaster(settings::ConfigRecord.SoundDevice);
}

uint8_t SbIrq() { return settings::ConfigRecord.SbIrq; }

}  // namespace

hw::FarPointer PlaceDmaBuffer(uint32_t size) {
  // A 32 KB probe shows how much room the heap has up to the next 64 KB
  // boundary. Too little: the buffer goes behind the probe, past the
  // boundary; else it takes the probe's place.
  hw::FarPointer probe = frame::GetMem(kProbeBytes);
  uint32_t room = 0x10000 - (hw::PhysicalAddress(probe) & 0xFFFF);
  hw::FarPointer buffer;
  if (room < size) {
    buffer = frame::GetMem(size);
    frame::FreeMem(probe, kProbeBytes);
  } else {
    frame::FreeMem(probe, kProbeBytes);
    buffer = frame::GetMem(size);
  }
  // The probe's rule holds only when no free area lies below the probe: a
  // hole there takes the buffer wherever it falls. Such a buffer is held
  // (so that the next request goes elsewhere) until one does not cross.
  std::vector<hw::FarPointer> crossing;
  while (CrossesDmaPage(hw::PhysicalAddress(buffer), size)) {
    crossing.push_back(buffer);
    buffer = frame::GetMem(size);
  }
  for (const auto& b : crossing) frame::FreeMem(b, size);
  return buffer;
}

bool CrossesDmaPage(uint32_t address, uint32_t length) { return (address & 0xFFFF) + length > 0x10000; }

void SetSbPorts() {
  uint16_t base = settings::ConfigRecord.SbPort;
  ResetPort = uint16_t(base + hw::kDspReset);
  ReadDataPort = uint16_t(base + hw::kDspReadData);
  WritePort = uint16_t(base + hw::kDspWrite);
  ReadStatusPort = uint16_t(base + hw::kDspReadStatus);
}

void InitSound() {
  OutputRate = 0;
  frame::AddCleanup(SoundExit);
}

void DspReset() {
  hw::Out(ResetPort, 1);
  // The card wants the reset line high for 3 us. The program's busy loop of
  // 99 passes takes no virtual time; the port write itself lasts 1 us, and
  // the card accepts so short a pulse.
  hw::Out(ResetPort, 0);
  // Whether AAh comes is not looked at: a card that does not answer is
  // found out by the first write.
  for (int i = 0; i < 500; ++i)
    if (hw::In(ReadDataPort) == kDspReady) break;
}

bool DspWrite(uint8_t value) {
  // An absent card reads FFh, busy for ever: the wait is bounded.
  for (int i = 0; i < kDspWriteTries; ++i) {
    if (!(hw::In(WritePort) & hw::kDspBusy)) {
      hw::Out(WritePort, value);
      return true;
    }
  }
  CardSilent = true;
  return false;
}

void DspSetRate(uint16_t rate_hz) {
  DspWrite(kDspTimeConstant);
  DspWrite(uint8_t(256 - 1000000 / rate_hz));
}

void DmaStart(uint8_t page, uint16_t address, uint16_t buffer_length, uint16_t block_length) {
  hw::Out(hw::kDmaSingleMask, hw::kDmaMaskChannel1);
  hw::Out(hw::kDmaClearFlipFlop, 0x05);
  hw::Out(hw::kDmaMode, kModeRingChannel1);
  hw::Out(hw::kDmaAddress1, uint8_t(address));
  hw::Out(hw::kDmaAddress1, uint8_t(address >> 8));
  hw::Out(hw::kDmaPage1, page);
  uint16_t count = uint16_t(buffer_length - 1);
  hw::Out(hw::kDmaCount1, uint8_t(count));
  hw::Out(hw::kDmaCount1, uint8_t(count >> 8));
  hw::Out(hw::kDmaSingleMask, hw::kDmaUnmaskChannel1);
  uint16_t block = uint16_t(block_length - 1);
  DspWrite(kDspDmaOutput8);
  DspWrite(uint8_t(block));
  DspWrite(uint8_t(block >> 8));
}

void StartOutput() {
  int k;
  switch (settings::ConfigRecord.SoundDevice) {
    case formats::kSoundBlasterFast: k = 16; break;
    case formats::kSoundBlasterSlow: k = 8; break;
    default: return;
  }
  // The vector is SbIrq + 8, the mask port 21h and the end of interrupt goes
  // to 20h only: a line of the second controller cannot be served, so the
  // program stays silent rather than hook a vector that is not the card's.
  // Lines 0 and 1 are the timer's and the keyboard's, whose vectors the
  // program hooks itself: taking one over would leave the timer's vector
  // pointing into the program after it ends, so those stay silent too.
  if (!hw::SoundBlasterIrqServed(SbIrq())) return;
  // A card whose sixteen ports overlap the PC's own devices is no card: its
  // reset would reprogram the timer (base 3Ah) or its commands would go to
  // the interrupt controller (base 14h). Such a port stays silent too,
  // before any port of it is touched.
  if (!hw::SoundBlasterPortsClear(settings::ConfigRecord.SbPort)) return;
  DspReset();
  if (!DspWrite(kDspSpeakerOn)) return;  // no card answers: silence
  MasterVolume = 255;
  OutputRate = uint16_t(1000000 / (1000000 / (k * 1024)));
  BuildStepTable(OutputRate);
  BlockLength = uint16_t((OutputRate + 25) / 50);
  const uint16_t ring = uint16_t(3 * BlockLength);

  hw::FarPointer buffer = PlaceDmaBuffer(ring + kSpareBytes);
  DmaBufferAddress = hw::PhysicalAddress(buffer);
  std::memset(hw::Physical(DmaBufferAddress), 0x80, ring);
  WritePosition = 0;
  DmaPage = uint8_t(DmaBufferAddress >> 16);
  DmaAddress = uint16_t(DmaBufferAddress);

  ResetChannels();
  PauseSequencer();
  DspSetRate(OutputRate);

  uint8_t vector = hw::IrqVector(SbIrq());
  SavedVector = hw::GetVector(vector);
  hw::SetVector(vector, SbInterrupt);
  hw::Out(hw::kPicMask, uint8_t(hw::In(hw::kPicMask) & ~(1u << SbIrq())));

  MixBlock();
  MixBlock();
  DmaStart(DmaPage, DmaAddress, ring, BlockLength);
}

void SbInterrupt() {
  hw::In(ReadStatusPort);  // acknowledges the DSP's interrupt
  hw::EnableInterrupts();
  hw::Out(hw::kPicCommand, hw::kEndOfInterrupt);
  // The DMA runs on over the whole ring; the DSP needs a new command for
  // each block, and gets it before the mixing so that the next interrupt
  // comes a full block later.
  uint16_t block = uint16_t(BlockLength - 1);
  DspWrite(kDspDmaOutput8);
  DspWrite(uint8_t(block));
  DspWrite(uint8_t(block >> 8));
  MixBlock();
}

void StopMusic() {
  if (!IsSoundBlaster() || OutputRate == 0) return;
  DspWrite(kDspHalt);
  hw::Out(hw::kDmaSingleMask, hw::kDmaMaskChannel1);
  hw::Out(hw::kPicMask, uint8_t(hw::In(hw::kPicMask) | 1u << SbIrq()));
  hw::SetVector(hw::IrqVector(SbIrq()), SavedVector);
  MuteAll();
  PauseSequencer();
  // The speaker stays on; the buffer and the module stay where they are.
  OutputRate = 0;
}

void SoundExit() { StopMusic(); }

void ResetState() {
  OutputRate = 0;
  BlockLength = 0;
  DmaBufferAddress = 0;
  WritePosition = 0;
  DmaPage = 0;
  DmaAddress = 0;
  SavedVector = nullptr;
  ResetPort = ReadDataPort = WritePort = ReadStatusPort = 0;
  CardSilent = false;
  ResetModuleState();
  ResetSequencerState();
  ResetMixerState();
}

}  // namespace music

// The Sound Blaster output driver: the card is reset and fed by DMA channel
// 1 from a ring of three blocks; at the end of each block the card's
// interrupt starts the DSP on the next block, which is already mixed, and
// mixes the one that has just finished playing. Active only when
// SoundDevice is 2 (16393 Hz) or 3 (8196 Hz).
#pragma once
#include <cstdint>

#include "hardware/cpu.h"
#include "hardware/memory.h"

namespace music {

extern uint16_t OutputRate;   // 0 while output is stopped
extern uint16_t BlockLength;  // bytes mixed per block and interrupt
extern uint32_t DmaBufferAddress;  // physical address of the ring
extern uint16_t WritePosition;     // offset in the ring of the next block to mix
extern uint8_t DmaPage;
extern uint16_t DmaAddress;
extern hw::InterruptHandler SavedVector;
extern uint16_t ResetPort, ReadDataPort, WritePort, ReadStatusPort;
// Set when a write to the DSP found it busy for longer than any card takes:
// there is no card answering, and the program stays silent.
extern bool CardSilent;

// Polls of the busy bit before a DSP write gives up (1 us each).
constexpr int kDspWriteTries = 10000;

void SetSbPorts();
void InitSound();
void StartOutput();
void StopMusic();
void SoundExit();
void SbInterrupt();

void DspReset();
// False, with nothing written, when the card stayed busy.
bool DspWrite(uint8_t value);
void DspSetRate(uint16_t rate_hz);
void DmaStart(uint8_t page, uint16_t address, uint16_t buffer_length, uint16_t block_length);

// The ring of three blocks never crosses a physical 64 KB boundary, which
// the DMA controller cannot follow.
bool CrossesDmaPage(uint32_t address, uint32_t length);
// Allocates `size` bytes that do not cross a 64 KB boundary.
hw::FarPointer PlaceDmaBuffer(uint32_t size);

// Zeroes the music modules' state (loader, sequencer, mixer, driver).
void ResetState();

}  // namespace music

// The CPU as the program sees it: the interrupt flag, the interrupt vector
// table (set and read through DOS functions 25h and 35h) and the three waits.
#pragma once
#include <cstdint>

namespace hw {

// An interrupt routine. The machine calls it with the interrupt flag clear;
// when it returns, the flag comes back as it was (IRET).
using InterruptHandler = void (*)();

void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI: pending interrupts are taken at once
bool InterruptsEnabled();

InterruptHandler GetVector(uint8_t number);                // INT 21h AH=35h
void SetVector(uint8_t number, InterruptHandler handler);  // INT 21h AH=25h

// PUSHF + far call: runs a saved handler as if the interrupt had happened,
// with the flag clear during the call and restored after it.
void CallInterruptHandler(InterruptHandler handler);

// Nothing to do until something changes: time jumps to the next device event.
void Idle();
// The runtime's calibrated delay loop.
void Delay(uint32_t delay_ms);
// Returns at the next rise of the vertical retrace bit strictly after now,
// so callers get exactly one step per displayed frame.
void WaitVerticalRetrace();

}  // namespace hw

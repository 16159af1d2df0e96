// The hardware layer's CPU: the interrupt flag, the vectors (through DOS
// functions 25h and 35h, traced) and the three waits.
#include "hardware/cpu.h"
#include "machine/machine.h"

namespace {
machine::Machine& M() { return machine::Machine::Current(); }
using machine::Hex;
}  // namespace

namespace hw {

void DisableInterrupts() { M().SetInterruptFlag(false); }
void EnableInterrupts() { M().SetInterruptFlag(true); }
bool InterruptsEnabled() { return M().interrupt_flag(); }

InterruptHandler GetVector(uint8_t number) {
  if (M().tracing()) M().TraceLine("dos", "getvect " + Hex(number, 2));
  return M().vector(number);
}

void SetVector(uint8_t number, InterruptHandler handler) {
  if (M().tracing()) M().TraceLine("dos", "setvect " + Hex(number, 2));
  M().SetVector(number, handler);
}

void CallInterruptHandler(InterruptHandler handler) { M().CallInterruptHandler(handler); }
void Idle() { M().Idle(); }
void Delay(uint32_t delay_ms) { M().Delay(delay_ms); }
void WaitVerticalRetrace() { M().WaitVerticalRetrace(); }

}  // namespace hw

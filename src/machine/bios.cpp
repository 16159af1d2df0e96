#include "machine/bios.h"

#include "hardware/bios_data_area.h"
#include "hardware/pic.h"
#include "machine/machine.h"

namespace machine {

namespace {
// The user timer tick, which INT 08h calls.
constexpr uint8_t kUserTickVector = 0x1C;
// Conventional memory, as the BIOS counts it.
constexpr uint16_t kMemoryKb = 640;
}  // namespace

void Machine::InstallBios() {
  for (auto& v : vectors_) v = bios::DummyInterrupt;
  // The data area: keyboard buffer empty, the memory size. The video
  // fields are the video BIOS's (its mode set fills them).
  uint8_t* bda = memory_.get() + hw::bda::kBase;
  bda[hw::bda::kKeyboardHead] = hw::bda::kKeyboardBuffer;
  bda[hw::bda::kKeyboardTail] = hw::bda::kKeyboardBuffer;
  bda[hw::bda::kKeyboardBufferStartPointer] = hw::bda::kKeyboardBuffer;
  bda[hw::bda::kKeyboardBufferEndPointer] = hw::bda::kKeyboardBufferEnd;
  bda[hw::bda::kMemorySize] = uint8_t(kMemoryKb & 0xFF);
  bda[hw::bda::kMemorySize + 1] = uint8_t(kMemoryKb >> 8);
}

namespace bios {

void DummyInterrupt() {}

void TimerInterrupt() {
  Machine& m = Machine::Current();
  uint8_t* ticks_at = m.memory() + hw::bda::kBase + hw::bda::kTimerTicks;
  uint32_t ticks = uint32_t(ticks_at[0]) | uint32_t(ticks_at[1]) << 8 | uint32_t(ticks_at[2]) << 16 |
                   uint32_t(ticks_at[3]) << 24;
  if (++ticks >= hw::bda::kTicksPerDay) {
    ticks = 0;
    m.memory()[hw::bda::kBase + hw::bda::kMidnight] = 1;
  }
  for (int i = 0; i < 4; ++i) ticks_at[i] = uint8_t(ticks >> (8 * i));
  m.CallInterruptHandler(m.vector(kUserTickVector));
  m.Out(hw::kPicCommand, hw::kEndOfInterrupt);
}

}  // namespace bios

}  // namespace machine

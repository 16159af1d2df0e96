// The hardware layer's keyboard BIOS (INT 16h) over the machine's BIOS
// keyboard buffer and shift flags.
#include <optional>

#include "hardware/bios_data_area.h"
#include "hardware/keyboard_bios.h"
#include "machine/bios_keyboard.h"
#include "machine/machine.h"

namespace hw::keyboard {

namespace {

using machine::Machine;

Machine& M() { return Machine::Current(); }

using machine::bios_keyboard::Drop;
using machine::bios_keyboard::Front;

uint8_t* Bda() { return M().memory() + bda::kBase; }

// The standard functions' view of a key: enhanced-only keys are dropped,
// grey keys look like their keypad twins.
std::optional<uint16_t> Standard(uint16_t word) {
  uint8_t scan = uint8_t(word >> 8);
  uint8_t ascii = uint8_t(word);
  if (scan == 0x85 || scan == 0x86) return std::nullopt;
  if (scan == 0xE0) return uint16_t((ascii == 0x0D ? 0x1C : 0x35) << 8 | ascii);
  if (ascii == 0xE0 && scan != 0) return uint16_t(word & 0xFF00);
  return word;
}

void TraceCall(uint16_t ax) {
  if (M().tracing()) M().TraceLine("int", "16 ax=" + machine::Hex(ax, 4));
}

}  // namespace

uint16_t ReadKey() {
  TraceCall(0x0000);
  Machine& m = M();
  for (;;) {
    if (auto word = Front(m)) {
      Drop(m);
      if (auto standard = Standard(*word)) return *standard;
      continue;
    }
    m.Idle();
  }
}

std::optional<uint16_t> CheckKey() {
  TraceCall(0x0100);
  Machine& m = M();
  while (auto word = Front(m)) {
    if (auto standard = Standard(*word)) return standard;
    Drop(m);
  }
  return std::nullopt;
}

uint16_t ReadKeyEnhanced() {
  TraceCall(0x1000);
  Machine& m = M();
  for (;;) {
    if (auto word = Front(m)) {
      Drop(m);
      return *word;
    }
    m.Idle();
  }
}

std::optional<uint16_t> CheckKeyEnhanced() {
  TraceCall(0x1100);
  return Front(M());
}

uint8_t ShiftFlags() {
  TraceCall(0x0200);
  return Bda()[bda::kShiftFlags];
}

uint16_t ExtendedShiftFlags() {
  TraceCall(0x1200);
  const uint8_t* area = Bda();
  // Left Ctrl and Alt (18h bits 0-1), right Ctrl and Alt (96h bits 2-3),
  // Scroll, Num and Caps held (18h bits 4-6).
  uint8_t high = uint8_t((area[bda::kShiftFlags2] & 0x03) | (area[bda::kKeyboardFlags3] & 0x0C) |
                         (area[bda::kShiftFlags2] & 0x70));
  return uint16_t(high << 8 | area[bda::kShiftFlags]);
}

void SetShiftFlags(uint8_t flags) { Bda()[bda::kShiftFlags] = flags; }

}  // namespace hw::keyboard

// The end-of-run check: what the program must leave as it found it.
#include "hardware/pic.h"
#include "machine/machine.h"

namespace machine {

int Machine::sound_vector() const {
  if (options_.sb_irq < 8) return hw::IrqVector(options_.sb_irq);
  return -1;
}

std::vector<std::string> Machine::EndCheck() const {
  std::vector<std::string> lines;
  auto check_vector = [&](int n, const char* what) {
    if (vectors_[n] != power_on_vectors_[n])
      lines.push_back("interrupt vector " + Hex(uint32_t(n), 2) + " (" + what + ") not restored");
  };
  check_vector(hw::kTimerVector, "timer");
  check_vector(hw::kKeyboardVector, "keyboard");
  if (int v = sound_vector(); v >= 0) {
    check_vector(v, "sound card");
    // The card's line must be masked again if it was when the PC had
    // started (its drivers included); a card put on a line the PC itself
    // keeps unmasked (the timer's, the keyboard's, the mouse's) leaves that
    // line as the PC has it.
    const uint8_t bit = uint8_t(1u << options_.sb_irq);
    if ((power_on_mask_ & bit) && !(pic.imr() & bit))
      lines.push_back("IRQ " + std::to_string(options_.sb_irq) + " (sound card) left unmasked");
  }
  // Then each device's own, in attachment order.
  for (const Device* device : devices_) device->EndCheck(lines);
  return lines;
}

}  // namespace machine

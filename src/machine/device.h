// A device of the virtual PC, as the machine attaches it.
//
// Every device is attached the same way, in one place (the machine's
// constructor): its ports (its family's rows of the PC's port table in
// hardware/device_ports.h, or the card's own sixteen), its interrupt line
// with the routine that stands in that line's vector at power-on (the
// BIOS's or the driver's; the line is then unmasked), and its own end
// check, which the machine's end check runs in attachment order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hardware/cpu.h"
#include "hardware/device_ports.h"

namespace machine {

struct Attachment;

class Device {
 public:
  virtual ~Device() = default;

  // What the machine wires up for the device.
  virtual Attachment attachment() const = 0;

  // The bus side. A port of the device's that it does not answer reads FFh.
  virtual uint8_t In(uint16_t port) {
    (void)port;
    return 0xFF;
  }
  virtual void Out(uint16_t port, uint8_t value) {
    (void)port;
    (void)value;
  }
  // Whether writes to `port` may come as one span (a string output): only
  // for writes that neither raise an interrupt nor depend on the time
  // between them; the span then behaves as the same writes one at a time.
  virtual bool TakesSpan(uint16_t port) const {
    (void)port;
    return false;
  }
  virtual void OutSpan(uint16_t port, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) Out(port, data[i]);
  }

  // What the program must have left behind: one line per mismatch.
  virtual void EndCheck(std::vector<std::string>& lines) const { (void)lines; }
};

// What the machine wires up when it attaches a device.
struct Attachment {
  // The ports: a family's rows of the PC's table, or a range of the
  // device's own (the sound card's), or none.
  std::optional<hw::DeviceFamily> family;
  uint16_t first = 0;
  uint16_t last = 0;
  bool own_ports = false;
  // The interrupt line the device raises, or -1.
  int irq = -1;
  // The routine in that line's vector at power-on (null: the machine's
  // dummy handler stays, and the line keeps its power-on mask).
  hw::InterruptHandler routine = nullptr;
};

}  // namespace machine

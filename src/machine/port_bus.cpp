// The port bus: which device answers each port, and what an access costs.
#include <algorithm>

#include "machine/machine.h"

namespace machine {

void Machine::MapPorts(uint16_t first, uint16_t last, Device& device) {
  for (uint32_t p = first; p <= last; ++p) port_map_[p] = &device;
}

uint8_t Machine::TracedIn(uint16_t port) {
  Device* device = port_map_[port];
  uint8_t value = device ? device->In(port) : 0xFF;
  TraceLine("in", Hex(port, 3) + " " + Hex(value, 2));
  AdvanceTo(now_ns() + kPortAccessNs);
  return value;
}

void Machine::TracedOut(uint16_t port, uint8_t value) {
  TraceLine("out", Hex(port, 3) + " " + Hex(value, 2));
  if (Device* device = port_map_[port]) device->Out(port, value);
  AdvanceTo(now_ns() + kPortAccessNs);
}

void Machine::OutString(uint16_t port, const uint8_t* data, size_t count) {
  if (tracing()) TraceLine("outs", Hex(port, 3) + " " + std::to_string(count));
  Device* device = port_map_[port];
  const bool span = device && device->TakesSpan(port);
  size_t i = 0;
  while (i < count) {
    // Each byte costs 1 us. Byte j of a run goes out at now + j us, and
    // the events due by now + (j + 1) us run after it; the bytes up to the
    // first that reaches the next event (or the time bound) so go out as
    // one span with nothing in between.
    size_t run = 1;
    if (span) {
      uint64_t horizon = std::min(scheduler.NextDue().value_or(UINT64_MAX), options_.time_limit_ns);
      uint64_t now = now_ns();
      uint64_t before = horizon > now ? (horizon - now - 1) / 1000 : 0;
      run = size_t(std::min<uint64_t>(count - i, before + 1));
      device->OutSpan(port, data + i, run);
    } else if (device) {
      device->Out(port, data[i]);
    }
    AdvanceTo(now_ns() + run * kPortAccessNs);
    i += run;
  }
}

}  // namespace machine

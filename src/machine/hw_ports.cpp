// The hardware layer's port input and output, carried out by the current
// machine's port bus.
#include "hardware/ports.h"
#include "machine/machine.h"

namespace {
machine::Machine& M() { return machine::Machine::Current(); }
}  // namespace

namespace hw {

uint8_t In(uint16_t port) { return M().In(port); }
void Out(uint16_t port, uint8_t value) { M().Out(port, value); }
void OutString(uint16_t port, const uint8_t* data, size_t count) { M().OutString(port, data, count); }

}  // namespace hw

// The hardware layer's mouse driver (INT 33h), carried out by the current
// machine's driver.
#include "hardware/mouse_driver.h"
#include "machine/machine.h"

namespace hw::mouse {

namespace {
machine::MouseDriver& D() { return machine::Machine::Current().mouse; }
}  // namespace

ResetResult Reset() { return D().Reset(); }
void SetPosition(uint16_t x, uint16_t y) { D().SetPosition(x, y); }
void SetHorizontalLimits(uint16_t minimum, uint16_t maximum) { D().SetHorizontalLimits(minimum, maximum); }
void SetVerticalLimits(uint16_t minimum, uint16_t maximum) { D().SetVerticalLimits(minimum, maximum); }
void SetEventHandler(uint16_t mask, EventHandler handler) { D().SetEventHandler(mask, handler); }
void SetMickeyRatio(uint16_t horizontal, uint16_t vertical) { D().SetMickeyRatio(horizontal, vertical); }

}  // namespace hw::mouse

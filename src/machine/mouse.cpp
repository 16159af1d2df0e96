/*
 * Keeps the mouse driver's pointer, limits and event handler, and feeds it movement and buttons
 * from the host. MoveToPixel and SetButton only store what happened and pulse the IRQ; Interrupt
 * later applies it and calls the program's handler. Until then x_, y_ and buttons_ show the old
 * state. The driver functions change the same state directly, without calling the handler.
 */
#include "machine/mouse.h"

#include <algorithm>
#include <utility>

#include "machine/machine.h"

namespace machine {

Attachment MouseDriver::attachment() const {
  if (!present_) return {};
  Attachment a;
  a.irq = kIrq;
  a.routine = Interrupt;
  return a;
}

void MouseDriver::PowerOn() { Defaults(); }

// Runs before the present_ test in each function, so calls are counted and traced without a mouse
// too.
void MouseDriver::Call(uint16_t ax) {
  ++calls_;
  if (machine_.tracing()) machine_.TraceLine("int", "33 ax=" + Hex(ax, 4));
}

// Leaves buttons_ and reports still waiting as they are, so a button held across a Reset is still
// known as down.
void MouseDriver::Defaults() {
  x_ = 320;
  y_ = 100;
  min_x_ = 0;
  max_x_ = 639;
  min_y_ = 0;
  max_y_ = 199;
  mickeys_x_ = 8;
  mickeys_y_ = 16;
  visible_ = -1;
  mask_ = 0;
  handler_ = nullptr;
}

void MouseDriver::Clamp() {
  x_ = std::clamp(x_, min_x_, max_x_);
  y_ = std::clamp(y_, min_y_, max_y_);
  // In mode 13h the right limit 639 becomes 638, which is pixel column 319.
  if (machine_.video.mode() == 0x13) x_ &= uint16_t(~1u);  // steps of 2 in the 320-wide modes
}

hw::mouse::ResetResult MouseDriver::Reset() {
  Call(0x0000);
  if (!present_) return {0x0000, 0};
  Defaults();
  return {0xFFFF, 2};
}

void MouseDriver::SetPosition(uint16_t x, uint16_t y) {
  Call(0x0004);
  if (!present_) return;
  x_ = x;
  y_ = y;
  Clamp();
}

void MouseDriver::SetHorizontalLimits(uint16_t minimum, uint16_t maximum) {
  Call(0x0007);
  if (!present_) return;
  // std::clamp in Clamp needs its lower bound not above the upper one.
  if (minimum > maximum) std::swap(minimum, maximum);
  min_x_ = minimum;
  max_x_ = maximum;
  Clamp();
}

void MouseDriver::SetVerticalLimits(uint16_t minimum, uint16_t maximum) {
  Call(0x0008);
  if (!present_) return;
  if (minimum > maximum) std::swap(minimum, maximum);
  min_y_ = minimum;
  max_y_ = maximum;
  Clamp();
}

void MouseDriver::SetEventHandler(uint16_t mask, hw::mouse::EventHandler handler) {
  Call(0x000C);
  if (!present_) return;
  mask_ = mask;
  handler_ = handler;
}

void MouseDriver::SetMickeyRatio(uint16_t horizontal, uint16_t vertical) {
  Call(0x000F);
  if (!present_) return;
  mickeys_x_ = horizontal;
  mickeys_y_ = vertical;
}

void MouseDriver::MoveToPixel(int x, int y) {
  if (!present_) return;
  report_pending_ = true;
  report_x_ = x;
  report_y_ = y;
  machine_.pic.Pulse(kIrq);
}

void MouseDriver::SetButton(int button, bool down) {
  if (!present_ || (button != 1 && button != 2)) return;
  // Changes are queued, not merged, so a press and release before the interrupt still give two
  // events.
  button_changes_.emplace_back(button, down);
  machine_.pic.Pulse(kIrq);
}

// Static because a vector holds a plain function; it finds its driver through the current machine.
void MouseDriver::Interrupt() {
  Machine& m = Machine::Current();
  MouseDriver& d = m.mouse;
  auto call = [&d](uint16_t event) {
    if (d.handler_ && (d.mask_ & event)) {
      ++d.handler_calls_;
      d.handler_(event, d.buttons_, d.x_, d.y_);
    }
  };
  if (d.report_pending_) {
    d.report_pending_ = false;
    // Pixel 160 becomes 320. Clamping before the cast turns a negative position into 0; a bare
    // cast would wrap it to a large one.
    d.x_ = uint16_t(std::clamp(d.report_x_ * 2, 0, 0xFFFF));
    d.y_ = uint16_t(std::clamp(d.report_y_, 0, 0xFFFF));
    d.Clamp();
    call(hw::mouse::kMoved);
  }
  // The list is taken out first because the program's handler may reach a contact point, where a
  // new change can arrive. That change then goes into the member for the next interrupt and does
  // not disturb this loop.
  auto changes = std::move(d.button_changes_);
  d.button_changes_.clear();
  for (auto [button, down] : changes) {
    uint16_t bit = uint16_t(button);  // 1 left, 2 right
    if (bool(d.buttons_ & bit) == down) continue;  // no change, no event
    d.buttons_ = uint16_t(d.buttons_ ^ bit);
    if (button == 1) call(down ? hw::mouse::kLeftPressed : hw::mouse::kLeftReleased);
    else call(down ? hw::mouse::kRightPressed : hw::mouse::kRightReleased);
  }
  // Sent last: until then IRQ 4 stays in service and blocks itself, even if the program's handler
  // turns interrupts on.
  m.Out(hw::kPicCommand, hw::kEndOfInterrupt);
}

void MouseDriver::EndCheck(std::vector<std::string>& lines) const {
  // Either one left over is reported; Reset clears both.
  if (present_ && (mask_ != 0 || handler_ != nullptr))
    lines.push_back("mouse event handler still installed (mask " + Hex(mask_, 4) + ")");
}

}  // namespace machine

// The mouse driver (INT 33h) with a mouse on the first serial port.
//
// The mouse's reports come in on IRQ 4 (vector 0Ch), which the driver takes
// over at power-on; its interrupt routine moves the pointer, takes the
// button changes and calls the program's event handler for the events in
// the handler's mask: one call for the move (only the last position counts
// when the interrupt comes late), then one for each button change in order,
// with BX the buttons held after it (bit 0 left, bit 1 right). Positions
// are in the driver's virtual screen, 640 x 200 in modes 3 and 13h (x is
// twice the pixel column in mode 13h).
//
// Without a mouse (--no-mouse) there is no driver: the reset comes back with
// AX = 0 and every other function does nothing.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hardware/mouse_driver.h"
#include "hardware/pic.h"
#include "machine/device.h"

namespace machine {

class Machine;

class MouseDriver : public Device {
 public:
  static constexpr int kIrq = hw::kMouseIrq;
  static constexpr uint8_t kVector = hw::kMouseVector;

  MouseDriver(Machine& machine, bool present) : machine_(machine), present_(present) {}

  // With a mouse, the driver's routine takes over IRQ 4; the driver has no
  // ports of its own.
  Attachment attachment() const override;
  // The driver's defaults.
  void PowerOn();

  // The driver's functions.
  hw::mouse::ResetResult Reset();
  void SetPosition(uint16_t x, uint16_t y);
  void SetHorizontalLimits(uint16_t minimum, uint16_t maximum);
  void SetVerticalLimits(uint16_t minimum, uint16_t maximum);
  void SetEventHandler(uint16_t mask, hw::mouse::EventHandler handler);
  void SetMickeyRatio(uint16_t horizontal, uint16_t vertical);

  // The mouse's side: the pointer moved to screen pixel (x, y) of mode 13h;
  // button 1 (left) or 2 (right) went down or up.
  void MoveToPixel(int x, int y);
  void SetButton(int button, bool down);

  bool present() const { return present_; }
  uint16_t x() const { return x_; }
  uint16_t y() const { return y_; }
  uint16_t buttons() const { return buttons_; }  // as the driver has taken them
  uint16_t mask() const { return mask_; }
  hw::mouse::EventHandler handler() const { return handler_; }
  uint16_t min_x() const { return min_x_; }
  uint16_t max_x() const { return max_x_; }
  uint16_t min_y() const { return min_y_; }
  uint16_t max_y() const { return max_y_; }
  uint16_t mickeys_x() const { return mickeys_x_; }
  uint16_t mickeys_y() const { return mickeys_y_; }
  int calls() const { return calls_; }          // driver functions called
  int handler_calls() const { return handler_calls_; }

  // The end-of-run check: no event handler may be left installed.
  void EndCheck(std::vector<std::string>& lines) const override;

  // The IRQ 4 routine.
  static void Interrupt();

 private:
  void Call(uint16_t ax);
  void Defaults();
  void Clamp();

  Machine& machine_;
  bool present_;
  uint16_t x_ = 320;
  uint16_t y_ = 100;
  uint16_t min_x_ = 0;
  uint16_t max_x_ = 639;
  uint16_t min_y_ = 0;
  uint16_t max_y_ = 199;
  uint16_t mickeys_x_ = 8;
  uint16_t mickeys_y_ = 16;
  int visible_ = -1;
  uint16_t mask_ = 0;
  hw::mouse::EventHandler handler_ = nullptr;
  // A report not yet taken by the interrupt routine.
  bool report_pending_ = false;
  int report_x_ = 0;
  int report_y_ = 0;
  std::vector<std::pair<int, bool>> button_changes_;  // button, down
  uint16_t buttons_ = 0;
  int calls_ = 0;
  int handler_calls_ = 0;
};

}  // namespace machine

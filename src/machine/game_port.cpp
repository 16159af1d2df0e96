#include "machine/game_port.h"

#include <algorithm>

#include "hardware/game_port.h"

namespace machine {

uint64_t GamePort::TimingNs(int thousandths) {
  thousandths = std::clamp(thousandths, -kFullTravel, kFullTravel);
  // 0 ohm at one end, 100 kOhm at the other: 50 ohm per thousandth of the
  // travel from the left end; 11 ns per ohm.
  uint64_t ohms = uint64_t(thousandths + kFullTravel) * 50;
  return 24'200 + 11 * ohms;
}

uint8_t GamePort::In(uint16_t port) {
  if (port != hw::kGamePort) return 0xFF;
  ++reads_;
  if (!attached_) return 0xFF;
  // Second stick absent: its axis and button bits read 1.
  uint8_t value = hw::kStickBAxes | hw::kStickBButtons;
  if (!buttons_[0]) value |= hw::kStickAButton1;
  if (!buttons_[1]) value |= hw::kStickAButton2;
  if (fired_) {
    uint64_t since = scheduler_.now_ns() - fired_at_ns_;
    if (since < x_ns_) value |= hw::kStickAX;
    if (since < y_ns_) value |= hw::kStickAY;
  }
  return value;
}

void GamePort::Out(uint16_t port, uint8_t) {
  if (port != hw::kGamePort) return;
  ++writes_;
  if (!attached_) return;
  fired_ = true;
  fired_at_ns_ = scheduler_.now_ns();
  // A stick moved while timing counts from the next write.
  x_ns_ = TimingNs(x_);
  y_ns_ = TimingNs(y_);
}

void GamePort::SetAttached(bool attached) {
  attached_ = attached;
  fired_ = false;
}

void GamePort::SetPosition(int x_thousandths, int y_thousandths) {
  x_ = std::clamp(x_thousandths, -kFullTravel, kFullTravel);
  y_ = std::clamp(y_thousandths, -kFullTravel, kFullTravel);
}

void GamePort::SetButton(int button, bool pressed) {
  if (button == 1 || button == 2) buttons_[button - 1] = pressed;
}

}  // namespace machine

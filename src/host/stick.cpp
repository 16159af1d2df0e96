/*
 * Turns a gamepad reading into the joystick state the machine's game port shows. StickFromPad
 * works out the whole state from the pad and the virtual time, and StickFollower sends it on only
 * when it differs from the last one sent.
 */
#include "host/stick.h"

#include <algorithm>

#include "machine/host_side.h"
#include "machine/machine.h"

namespace host {

namespace {

// Outside the dead zone the value is scaled from zero, not from the zone's edge: 7999 gives 0,
// 8000 gives 8000 * 1000 / 32767 = 244.
int AxisThousandths(int value) {
  if (value > -kStickDeadZone && value < kStickDeadZone) return 0;
  return std::clamp(value * 1000 / 32767, -1000, 1000);
}

}  // namespace

StickState StickFromPad(const std::optional<PadReading>& pad, uint64_t now_ns) {
  StickState state;  // at rest: centred, no button down
  if (!pad || now_ns < kStickAtRestNs) return state;
  state.x = AxisThousandths(pad->x);
  state.y = AxisThousandths(pad->y);
  // The direction pad replaces the stick's value, and with opposite directions held, right and
  // down win because they are written last.
  if (pad->left) state.x = -1000;
  if (pad->right) state.x = 1000;
  if (pad->up) state.y = -1000;
  if (pad->down) state.y = 1000;
  state.button1 = pad->button1;
  state.button2 = pad->button2;
  return state;
}

void StickFollower::Follow(machine::Machine& m, const std::optional<PadReading>& pad) {
  if (!m.host().stick_attached()) return;
  const StickState state = StickFromPad(pad, m.now_ns());
  if (state == shown_) return;
  shown_ = state;
  m.host().MoveStick(state.x, state.y);
  m.host().SetStickButton(1, state.button1);
  m.host().SetStickButton(2, state.button2);
}

}  // namespace host

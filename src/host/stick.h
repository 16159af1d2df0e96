// The gamepad as the PC's joystick: the one rule the window and the browser
// page both keep.
#pragma once
#include <cstdint>
#include <optional>

namespace machine {
class Machine;
}

namespace host {

// The stick stays centred this long after power-on, through the program's
// detection and calibration, whatever the pad's stick does meanwhile.
constexpr uint64_t kStickAtRestNs = 500'000'000;
// Of a full deflection of 32767: less is the stick at rest.
constexpr int kStickDeadZone = 8000;

// The first pad's state: the left stick's axes from -32768 to 32767, the
// direction pad and the two buttons (the window's A and B, the page's
// first two).
struct PadReading {
  int x = 0, y = 0;
  bool left = false, right = false, up = false, down = false;
  bool button1 = false, button2 = false;
};

// What the port shows: the axes in thousandths (-1000..1000), the buttons.
struct StickState {
  int x = 0, y = 0;
  bool button1 = false, button2 = false;
  bool operator==(const StickState&) const = default;
};

// The stick the port shows for `pad` (nullopt: none plugged in) at virtual
// time `now_ns`: centred with no button down at first and without a pad; an
// axis inside the dead zone is centred, the direction pad deflects fully.
StickState StickFromPad(const std::optional<PadReading>& pad, uint64_t now_ns);

// Passes the pad to the machine's game port when what it shows changes, so
// an input script's joystick events stand until the pad moves.
class StickFollower {
 public:
  void Follow(machine::Machine& m, const std::optional<PadReading>& pad);

 private:
  StickState shown_;
};

}  // namespace host

/*
 * Resets the input state by calling the four device resets in turn.
 */
#include "input/input.h"

namespace input {

void ResetState() {
  ResetTimerState();
  ResetKeyboardState();
  ResetMouseState();
  ResetJoystickState();
}

}  // namespace input

// The input and timing module as a whole.
#pragma once

#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/timer.h"

namespace input {

// Zeroes every variable of the module (the runtime start-up).
void ResetState();

}  // namespace input

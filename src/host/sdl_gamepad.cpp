// The window host's gamepads: the first one plugged in is the game port's
// stick, by the rule the browser page keeps too (host/stick.h).
#include "host/sdl_window_host.h"

namespace host {

void WindowHost::OpenGamepad(int device_index) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (auto* pad : pads_)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
  if (SDL_GameController* pad = SDL_GameControllerOpen(device_index)) {
    pads_.push_back(pad);
    // A stick plugged in while the program runs: the port reads it from
    // now on, centred until it moves.
    if (m_ && !Replaying() && !m_->host().stick_attached()) m_->host().SetStickAttached(true);
  }
}

void WindowHost::UpdateStick() {
  // A replay's stick is the recording's until the player takes over.
  if (Replaying()) return;
  // The first pad plugged in is the stick; the others are ignored.
  std::optional<PadReading> reading;
  if (!pads_.empty()) {
    SDL_GameController* pad = pads_.front();
    reading = PadReading{SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                         SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY),
                         SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0,
                         SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0,
                         SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0,
                         SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0,
                         SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A) != 0,
                         SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B) != 0};
  }
  stick_.Follow(*m_, reading);
}

void WindowHost::CloseGamepad(SDL_JoystickID id) {
  for (size_t i = 0; i < pads_.size(); ++i) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == id) {
      SDL_GameControllerClose(pads_[i]);
      pads_.erase(pads_.begin() + long(i));
      break;
    }
  }
}

}  // namespace host

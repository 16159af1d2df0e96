// A fresh machine with the input module's state zeroed, as the runtime's
// start-up leaves it, and the set-ups run in the frame's order.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "frame/frame.h"
#include "input/input.h"
#include "settings/settings.h"
#include "support/dataset.h"
#include "support/support.h"

namespace test {

class InputTest : public testing::Test {
 protected:
  void Start(machine::Options options = {}) {
    m = FreshMachine(dir.path(), {"-RUN"}, std::move(options));
    frame::ResetState();
    settings::ResetState();
    input::ResetState();
    SetControlKeys(settings::ConfigRecord);
  }
  // Start-up steps 3 and 8 to 10.
  void Install() {
    input::ClearJoystick();
    input::InstallMouse();
    input::InstallKeyboard();
    input::InstallTimer();
  }
  // Lets virtual time pass; when the program ends meanwhile (from inside an
  // interrupt), runs the clean-up chain and gives the exit code.
  std::optional<int> RunUntil(uint64_t ns) {
    try {
      m->AdvanceTo(ns);
    } catch (const frame::ProgramEnd& end) {
      frame::ExitCode = end.code;
      frame::RunCleanupChain();
      return frame::ExitCode;
    }
    return std::nullopt;
  }
  // The n-th timer edge after `from` (the program's 54 Hz period).
  uint64_t TickAfter(uint64_t first_tick, uint64_t n) const { return first_tick + n * 22095 * 88000 / 105; }

  void TearDown() override { frame::RunCleanupChain(); }

  ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
};

}  // namespace test

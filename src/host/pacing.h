// Real-time pacing of a machine, for the hosts that show it live.
//
// The machine runs in virtual time and never waits for anything. A live host
// asks for a call at the start of every vertical retrace (70.086 a second);
// in that call it lets the wall clock catch up with virtual time, takes the
// player's input into the devices, shows the displayed frame and hands the
// new sound to its output. The call is an ordinary scheduler event: every
// device event due before it has run, those due after it wait until it
// returns, so a host never acts in the middle of a device's work and the
// program never learns that a host is there. Nothing here names a window
// or an audio API.
//
// When the wall clock is ahead (a long computation, a busy machine), the
// wait returns at once and the due events run back to back in time order
// until virtual time has caught up; a lag longer than the forgiven bound (a
// suspended process, a debugger stop) is dropped instead of raced through.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace machine {
class Machine;
}

namespace host {

// Schedules `on_frame(n)` at the start of the vertical retrace of every
// frame n from the next one on, for as long as the machine runs. The
// callback may end the program (frame::EndProgram) like an interrupt
// routine may.
void PaceByRetrace(machine::Machine& m, std::function<void(uint64_t frame)> on_frame);

// Maps virtual time onto the wall clock, starting together at the first
// call.
class WallClock {
 public:
  explicit WallClock(uint64_t forgiven_lag_ns = 250'000'000) : forgiven_lag_ns_(forgiven_lag_ns) {}
  // Sleeps until the wall clock reaches `virtual_ns`; returns how far the
  // wall clock was ahead of it (0 when the call had to sleep).
  uint64_t WaitFor(uint64_t virtual_ns);

 private:
  using Clock = std::chrono::steady_clock;
  uint64_t forgiven_lag_ns_;
  bool started_ = false;
  Clock::time_point origin_{};  // the wall time of virtual time 0
};

}  // namespace host

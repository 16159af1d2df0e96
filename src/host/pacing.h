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

// A lag longer than this is dropped, not raced through.
constexpr uint64_t kForgivenLagNs = 250'000'000;

// The rule of live pacing, without a clock of its own: where virtual time
// lies on a wall clock read in nanoseconds (any origin), starting together
// at the first call. A host that sleeps its own way (the browser page)
// keeps it as the window does.
class PaceRule {
 public:
  explicit PaceRule(uint64_t forgiven_lag_ns = kForgivenLagNs) : forgiven_lag_ns_(forgiven_lag_ns) {}
  struct Step {
    uint64_t sleep_ns = 0;  // how long to wait for the wall clock to reach virtual time
    uint64_t lag_ns = 0;    // how far the wall clock is ahead (0 after a dropped lag)
  };
  Step At(int64_t wall_ns, uint64_t virtual_ns);

 private:
  uint64_t forgiven_lag_ns_;
  bool started_ = false;
  int64_t origin_ns_ = 0;  // the wall time of virtual time 0
};

// Maps virtual time onto the steady clock by PaceRule.
class WallClock {
 public:
  explicit WallClock(uint64_t forgiven_lag_ns = kForgivenLagNs) : rule_(forgiven_lag_ns) {}
  // Sleeps until the wall clock reaches `virtual_ns`; returns how far the
  // wall clock was ahead of it (0 when the call had to sleep).
  uint64_t WaitFor(uint64_t virtual_ns);

 private:
  using Clock = std::chrono::steady_clock;
  PaceRule rule_;
};

}  // namespace host

/*
 * Books one scheduler event per retrace, each booking its successor before calling the host, so
 * the chain keeps itself going with one shared callback. Separately, PaceRule compares wall and
 * virtual time through a stored origin, and WallClock sleeps as it says.
 */
#include "host/pacing.h"

#include <memory>
#include <thread>

#include "machine/machine.h"
#include "machine/vga_timing.h"

namespace host {

namespace {

void ScheduleFrame(machine::Machine& m, uint64_t frame,
                   std::shared_ptr<std::function<void(uint64_t)>> on_frame) {
  m.scheduler.Schedule(machine::vga_timing::RetraceStartNs(frame), "host frame", [&m, frame, on_frame] {
    // The next frame is booked first, so a callback that ends the program
    // leaves the pacing as it was.
    ScheduleFrame(m, frame + 1, on_frame);
    (*on_frame)(frame);
  });
}

}  // namespace

void PaceByRetrace(machine::Machine& m, std::function<void(uint64_t frame)> on_frame) {
  ScheduleFrame(m, machine::vga_timing::NextRetraceFrame(m.now_ns()),
                std::make_shared<std::function<void(uint64_t)>>(std::move(on_frame)));
}

PaceRule::Step PaceRule::At(int64_t wall_ns, uint64_t virtual_ns) {
  if (!started_) {
    started_ = true;
    // Puts the first call exactly on time, so it returns neither sleep nor lag.
    origin_ns_ = wall_ns - int64_t(virtual_ns);
  }
  const int64_t due_ns = origin_ns_ + int64_t(virtual_ns);
  if (due_ns > wall_ns) return {uint64_t(due_ns - wall_ns), 0};
  const uint64_t lag_ns = uint64_t(wall_ns - due_ns);
  // With a bound of 250 ms, a 200 ms lag is reported and kept for catching up, while a 300 ms lag
  // moves the origin 300 ms later.
  if (lag_ns > forgiven_lag_ns_) {
    origin_ns_ = wall_ns - int64_t(virtual_ns);
    return {0, 0};
  }
  return {0, lag_ns};
}

uint64_t WallClock::WaitFor(uint64_t virtual_ns) {
  const Clock::time_point now = Clock::now();
  const PaceRule::Step step =
      rule_.At(std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count(), virtual_ns);
  if (step.sleep_ns > 0) std::this_thread::sleep_until(now + std::chrono::nanoseconds(step.sleep_ns));
  return step.lag_ns;
}

}  // namespace host

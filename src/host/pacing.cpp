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

uint64_t WallClock::WaitFor(uint64_t virtual_ns) {
  Clock::time_point now = Clock::now();
  if (!started_) {
    started_ = true;
    origin_ = now - std::chrono::nanoseconds(virtual_ns);
  }
  Clock::time_point due = origin_ + std::chrono::nanoseconds(virtual_ns);
  if (due > now) {
    std::this_thread::sleep_until(due);
    return 0;
  }
  uint64_t lag_ns = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now - due).count());
  if (lag_ns > forgiven_lag_ns_) {
    origin_ = now - std::chrono::nanoseconds(virtual_ns);
    return 0;
  }
  return lag_ns;
}

}  // namespace host

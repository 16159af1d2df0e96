#include "host/key_hold.h"

#include <algorithm>

#include "machine/host_side.h"
#include "machine/machine.h"

namespace host {

namespace {
constexpr uint8_t kExtendedPrefix = 0xE0;
}  // namespace

bool KeyHold::Seen(machine::Machine& m, Unseen& change) const {
  if (m.now_ns() - change.sent_ns >= kMaxHoldNs) return true;
  const machine::HostSide host = m.host();
  if (!change.read) {
    // The code is the controller's byte number last_byte; it has been read
    // once a later byte stands in the output buffer or the buffer is empty.
    uint64_t sent = host.keyboard_bytes_sent();
    if (sent < change.last_byte || (sent == change.last_byte && host.keyboard_output_full())) return false;
    change.read = true;
    // A tick taken between the read and now is not counted: it may have
    // come before the read, so the next one is waited for.
    change.timer_at_read = host.timer_interrupts_taken();
    return false;
  }
  return host.timer_interrupts_taken() >= change.timer_at_read + kTimerTicks;
}

void KeyHold::Deliver(machine::Machine& m) {
  // Every change is looked at each frame, so the count of ticks starts at
  // the first frame after its code was read, not when the next one comes.
  std::erase_if(unseen_, [&](Unseen& c) { return Seen(m, c); });
  while (!queue_.empty()) {
    const Event e = queue_.front();
    if (e.kind == Kind::Repeat) {
      if (e.extended)
        m.host().SendKeyBytes({kExtendedPrefix, e.make});
      else
        m.host().SendKeyBytes({e.make});
    } else {
      auto same = [&](const Unseen& c) { return c.make == e.make && c.extended == e.extended; };
      auto last = std::find_if(unseen_.begin(), unseen_.end(), same);
      if (last != unseen_.end()) {
        if (!Seen(m, *last)) return;
        unseen_.erase(last);
      }
      if (e.kind == Kind::Press)
        m.host().PressKey(e.make, e.extended);
      else
        m.host().ReleaseKey(e.make, e.extended);
      unseen_.push_back(Unseen{e.make, e.extended, m.now_ns(), m.host().keyboard_bytes_sent() + m.host().keyboard_bytes_waiting()});
    }
    queue_.pop_front();
  }
}

}  // namespace host

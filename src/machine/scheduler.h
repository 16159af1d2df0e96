// Virtual time and the scheduler of timed device events.
//
// Time is integer nanoseconds from power-on. Events carry a name, a due time
// and an action; they run strictly in time order, and events due at the same
// time run in the order they were scheduled, so every run is the same.
//
// A handful of events is pending at any time (a timer tick, a sound block's
// end, a key), so they sit in one small vector sorted latest first: the
// next event is the last element, and scheduling one moves no more than a
// few others and allocates nothing once the vector has grown.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace machine {

using EventId = uint64_t;

class Scheduler {
 public:
  uint64_t now_ns() const { return now_ns_; }

  // due_ns before now is run as soon as possible, at now. The name is a
  // string literal (it is kept, not copied): it names the event for
  // CancelAll.
  EventId Schedule(uint64_t due_ns, const char* name, std::function<void()> action);
  bool Cancel(EventId id);
  void CancelAll(std::string_view name);
  bool IsScheduled(EventId id) const {
    return std::any_of(queue_.begin(), queue_.end(), [id](const Event& e) { return e.id == id; });
  }

  std::optional<uint64_t> NextDue() const {
    if (queue_.empty()) return std::nullopt;
    return next_due_ns_;
  }
  // The next event's due time, or UINT64_MAX when none is pending.
  uint64_t next_due_ns() const { return next_due_ns_; }
  // Runs the earliest event if it is due at or before until_ns, moving time
  // to its due time first. Returns false if none was due.
  bool RunNext(uint64_t until_ns);
  // Moves time forward (never back) without running anything.
  void AdvanceTo(uint64_t t_ns) {
    if (t_ns > now_ns_) now_ns_ = t_ns;
  }
  size_t pending() const { return queue_.size(); }

 private:
  struct Event {
    uint64_t due_ns;
    EventId id;  // the scheduling order: among equal due times, the lower runs first
    const char* name;
    std::function<void()> action;
  };
  void NoteNextDue() { next_due_ns_ = queue_.empty() ? UINT64_MAX : queue_.back().due_ns; }

  uint64_t now_ns_ = 0;
  EventId next_id_ = 1;
  uint64_t next_due_ns_ = UINT64_MAX;
  std::vector<Event> queue_;  // by (due, id), latest first
};

}  // namespace machine

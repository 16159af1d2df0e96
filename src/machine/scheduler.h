// Virtual time and the scheduler of timed device events.
//
// Time is integer nanoseconds from power-on. Events carry a name, a due time
// and an action; they run strictly in time order, and events due at the same
// time run in the order they were scheduled, so every run is the same.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace machine {

using EventId = uint64_t;

class Scheduler {
 public:
  uint64_t now_ns() const { return now_ns_; }

  // due_ns before now is run as soon as possible, at now.
  EventId Schedule(uint64_t due_ns, std::string name, std::function<void()> action);
  bool Cancel(EventId id);
  void CancelAll(std::string_view name);
  bool IsScheduled(EventId id) const { return by_id_.count(id) != 0; }

  std::optional<uint64_t> NextDue() const;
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
    std::string name;
    std::function<void()> action;
  };
  using Key = std::pair<uint64_t, EventId>;  // due, then scheduling order
  uint64_t now_ns_ = 0;
  EventId next_id_ = 1;
  std::map<Key, Event> queue_;
  std::map<EventId, uint64_t> by_id_;
};

}  // namespace machine

#include "machine/scheduler.h"

namespace machine {

EventId Scheduler::Schedule(uint64_t due_ns, const char* name, std::function<void()> action) {
  if (due_ns < now_ns_) due_ns = now_ns_;
  EventId id = next_id_++;
  // The new event has the highest id: it goes after (nearer the front than)
  // every event due at its time or earlier.
  auto at = std::partition_point(queue_.begin(), queue_.end(), [due_ns](const Event& e) { return e.due_ns > due_ns; });
  queue_.insert(at, Event{due_ns, id, name, std::move(action)});
  NoteNextDue();
  return id;
}

bool Scheduler::Cancel(EventId id) {
  auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Event& e) { return e.id == id; });
  if (it == queue_.end()) return false;
  queue_.erase(it);
  NoteNextDue();
  return true;
}

void Scheduler::CancelAll(std::string_view name) {
  std::erase_if(queue_, [name](const Event& e) { return e.name == name; });
  NoteNextDue();
}

bool Scheduler::RunNext(uint64_t until_ns) {
  if (queue_.empty()) return false;
  Event& next = queue_.back();
  if (next.due_ns > until_ns) return false;
  AdvanceTo(next.due_ns);
  auto action = std::move(next.action);
  queue_.pop_back();
  NoteNextDue();
  action();
  return true;
}

}  // namespace machine

#include "machine/scheduler.h"

#include <algorithm>

namespace machine {

Scheduler::Scheduler(const Scheduler& other)
    : now_ns_(other.now_ns_), next_id_(other.next_id_), next_due_ns_(other.next_due_ns_),
      bound_end_ns_(other.bound_end_ns_), quiet_before_ns_(other.quiet_before_ns_) {
  queue_.reserve(other.queue_.size());
  try {
    for (const Event& e : other.queue_) {
      queue_.push_back(e);
      if (e.action.clone) e.action.clone(queue_.back().action);
    }
  } catch (...) {
    for (const Event& e : queue_) Drop(e.action);
    throw;
  }
}

Scheduler::~Scheduler() {
  for (const Event& e : queue_) Drop(e.action);
}

EventId Scheduler::Insert(uint64_t due_ns, const char* name, const Action& action) {
  if (due_ns < now_ns_) due_ns = now_ns_;
  EventId id = next_id_++;
  // The new event has the highest id: it goes before (nearer the front
  // than) every event due at its time or earlier.
  const Event event{due_ns, id, name, action};
  queue_.push_back(event);
  size_t at = queue_.size() - 1;
  for (; at > 0 && queue_[at - 1].due_ns <= due_ns; --at) queue_[at] = queue_[at - 1];
  queue_[at] = event;
  NoteNextDue();
  return id;
}

bool Scheduler::IsScheduled(EventId id) const {
  return std::any_of(queue_.begin(), queue_.end(), [id](const Event& e) { return e.id == id; });
}

bool Scheduler::Cancel(EventId id) {
  auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Event& e) { return e.id == id; });
  if (it == queue_.end()) return false;
  Drop(it->action);
  queue_.erase(it);
  NoteNextDue();
  return true;
}

void Scheduler::CancelAll(std::string_view name) {
  std::erase_if(queue_, [name](const Event& e) {
    if (e.name != name) return false;
    Drop(e.action);
    return true;
  });
  NoteNextDue();
}

bool Scheduler::RunNext(uint64_t until_ns) {
  if (queue_.empty()) return false;
  const Event& next = queue_.back();
  if (next.due_ns > until_ns) return false;
  AdvanceTo(next.due_ns);
  Action action = next.action;
  queue_.pop_back();
  NoteNextDue();
  // A held action is deleted once it has run, or if it throws (the time
  // bound reached inside it).
  struct DropAfter {
    const Action& a;
    ~DropAfter() { Drop(a); }
  } drop_after{action};
  action.invoke(action);
  return true;
}

}  // namespace machine

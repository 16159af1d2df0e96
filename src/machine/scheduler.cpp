#include "machine/scheduler.h"

namespace machine {

EventId Scheduler::Schedule(uint64_t due_ns, std::string name, std::function<void()> action) {
  if (due_ns < now_ns_) due_ns = now_ns_;
  EventId id = next_id_++;
  queue_.emplace(Key{due_ns, id}, Event{std::move(name), std::move(action)});
  by_id_.emplace(id, due_ns);
  return id;
}

bool Scheduler::Cancel(EventId id) {
  auto it = by_id_.find(id);
  if (it == by_id_.end()) return false;
  queue_.erase(Key{it->second, id});
  by_id_.erase(it);
  return true;
}

void Scheduler::CancelAll(std::string_view name) {
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->second.name == name) {
      by_id_.erase(it->first.second);
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<uint64_t> Scheduler::NextDue() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first.first;
}

bool Scheduler::RunNext(uint64_t until_ns) {
  if (queue_.empty()) return false;
  auto it = queue_.begin();
  if (it->first.first > until_ns) return false;
  AdvanceTo(it->first.first);
  auto action = std::move(it->second.action);
  by_id_.erase(it->first.second);
  queue_.erase(it);
  action();
  return true;
}

}  // namespace machine

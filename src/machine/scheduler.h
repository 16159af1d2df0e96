// Virtual time and the scheduler of timed device events.
//
// Time is integer nanoseconds from power-on. Events carry a name, a due time
// and an action; they run strictly in time order, and events due at the same
// time run in the order they were scheduled, so every run is the same.
//
// A handful of events is pending at any time (a timer tick, a sound block's
// end, a key), and one is scheduled for nearly every one that runs, so they
// sit in one small vector sorted latest first (the next event is the last
// element) and are plain bytes: a device's action (a lambda holding `this`
// or a few references) is kept inside the event, anything bigger or with a
// destructor of its own on the heap. Scheduling one moves a few events and
// allocates nothing once the vector has grown.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace machine {

using EventId = uint64_t;

class Scheduler {
 public:
  Scheduler() = default;
  // A copy has copies of the pending events (a machine kept for many runs
  // keeps its power-on events so); an action that cannot be copied throws
  // std::logic_error.
  Scheduler(const Scheduler& other);
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  uint64_t now_ns() const { return now_ns_; }

  // due_ns before now is run as soon as possible, at now. The name is a
  // string literal (it is kept, not copied): it names the event for
  // CancelAll. The action is any callable taking nothing.
  template <typename F>
  EventId Schedule(uint64_t due_ns, const char* name, F&& action) {
    return Insert(due_ns, name, MakeAction(std::forward<F>(action)));
  }
  bool Cancel(EventId id);
  void CancelAll(std::string_view name);
  bool IsScheduled(EventId id) const;

  std::optional<uint64_t> NextDue() const {
    if (queue_.empty()) return std::nullopt;
    return next_due_ns_;
  }
  // The next event's due time, or UINT64_MAX when none is pending.
  uint64_t next_due_ns() const { return next_due_ns_; }
  // The time bound of the run (the machine's), for quiet_before_ns.
  void SetTimeBound(uint64_t bound_ns) {
    bound_end_ns_ = bound_ns == UINT64_MAX ? UINT64_MAX : bound_ns + 1;
    NoteNextDue();
  }
  // Time may move to any t before this with no event due by t and the
  // bound not passed: the earlier of the next due time and the bound + 1.
  uint64_t quiet_before_ns() const { return quiet_before_ns_; }
  // Runs the earliest event if it is due at or before until_ns, moving time
  // to its due time first. Returns false if none was due.
  bool RunNext(uint64_t until_ns);
  // Moves time forward (never back) without running anything.
  void AdvanceTo(uint64_t t_ns) {
    if (t_ns > now_ns_) now_ns_ = t_ns;
  }
  size_t pending() const { return queue_.size(); }

 private:
  // A callable, type-erased: inside `bytes` where it fits and can be copied
  // as bytes, else a pointer to it on the heap, which `drop` deletes.
  struct Action {
    void (*invoke)(Action&);  // on a copy of the event's action, as the event is gone by then
    void (*drop)(const Action&);  // null for an action inside
    void (*clone)(Action&);       // a held action: its own copy on the heap
    alignas(void*) unsigned char bytes[16];
  };
  struct Event {
    uint64_t due_ns;
    EventId id;  // the scheduling order: among equal due times, the lower runs first
    const char* name;
    Action action;
  };
  static_assert(std::is_trivially_copyable_v<Event>);

  template <typename F>
  [[gnu::always_inline]] static Action MakeAction(F&& action) {
    using Fn = std::decay_t<F>;
    static_assert(std::is_invocable_v<Fn&>, "an event's action takes nothing");
    Action a{};
    if constexpr (sizeof(Fn) <= sizeof(a.bytes) && alignof(Fn) <= alignof(void*) &&
                  std::is_trivially_copyable_v<Fn>) {
      new (a.bytes) Fn(std::forward<F>(action));
      a.invoke = [](Action& self) { (*std::launder(reinterpret_cast<Fn*>(self.bytes)))(); };
    } else {
      Fn* held = new Fn(std::forward<F>(action));
      std::memcpy(a.bytes, &held, sizeof held);
      a.invoke = [](Action& self) { (*Held<Fn>(self))(); };
      a.drop = [](const Action& self) { delete Held<Fn>(self); };
      a.clone = [](Action& self) {
        if constexpr (std::is_copy_constructible_v<Fn>) {
          Fn* copy = new Fn(*Held<Fn>(self));
          std::memcpy(self.bytes, &copy, sizeof copy);
        } else {
          self = Action{};
          throw std::logic_error("an event's action cannot be copied");
        }
      };
    }
    return a;
  }
  template <typename Fn>
  static Fn* Held(const Action& a) {
    Fn* held;
    std::memcpy(&held, a.bytes, sizeof held);
    return held;
  }
  static void Drop(const Action& a) {
    if (a.drop) a.drop(a);
  }

  EventId Insert(uint64_t due_ns, const char* name, const Action& action);
  void NoteNextDue() {
    next_due_ns_ = queue_.empty() ? UINT64_MAX : queue_.back().due_ns;
    quiet_before_ns_ = next_due_ns_ < bound_end_ns_ ? next_due_ns_ : bound_end_ns_;
  }

  uint64_t now_ns_ = 0;
  EventId next_id_ = 1;
  uint64_t next_due_ns_ = UINT64_MAX;
  uint64_t bound_end_ns_ = UINT64_MAX;
  uint64_t quiet_before_ns_ = UINT64_MAX;
  std::vector<Event> queue_;  // by (due, id), latest first
};

}  // namespace machine

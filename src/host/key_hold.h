// The keys of a live host (the window, the browser page) on their way to
// the keyboard controller.
//
// A host takes its input once a frame, so a tap whose press and release
// came in the same poll (a short tap during a stall of the desktop, a busy
// tab, a scripted key) would reach the keyboard at one virtual instant. The
// program's keyboard handler then sets and clears the key's entry before
// its timer copies the table, and the screens never see the key. So a
// release is handed on no sooner than the timer has seen its press: once
// the make code has been read from port 60h and kTimerTicks timer
// interrupts (IRQ 0) have been taken after that. Two, because one copy is
// not enough for the menu: it takes a choice only when the key is still
// down a frame after it first saw it, and the action flags are built from
// the copy before. With two the key stands in two copies of the table
// (37 ms at the program's 54 Hz). A press that follows a release of the
// same key waits the same way for the release, so two taps stay two. Every
// event after one held back waits behind it, so the keys keep their order.
// A timer that never comes (its line masked) holds an event at most
// kMaxHoldNs.
//
// Nothing here knows the program: it watches the controller's bytes and the
// interrupt controller's count of IRQ 0, as the PC's wires would show them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace machine {
class Machine;
}

namespace host {

class KeyHold {
 public:
  // An event waits for the timer at most this long after the key's last
  // one (virtual time): the BIOS's own 18.2 Hz tick comes within 55 ms.
  static constexpr uint64_t kMaxHoldNs = 250'000'000;
  static constexpr uint64_t kTimerTicks = 2;

  // `make` is the key's make code without its E0h prefix; `extended` sends
  // the prefix first.
  void Press(uint8_t make, bool extended) { queue_.push_back({Kind::Press, make, extended}); }
  void Release(uint8_t make, bool extended) { queue_.push_back({Kind::Release, make, extended}); }
  // A make code of a key held down (the desktop's key repeat).
  void Repeat(uint8_t make, bool extended) { queue_.push_back({Kind::Repeat, make, extended}); }

  // Hands `m`'s keyboard every queued event that may go now, in order.
  // Called once a frame, after the host has queued that frame's keys.
  void Deliver(machine::Machine& m);

  // Events still waiting.
  size_t waiting() const { return queue_.size(); }
  void Clear() {
    queue_.clear();
    unseen_.clear();
  }

 private:
  enum class Kind { Press, Release, Repeat };
  struct Event {
    Kind kind;
    uint8_t make;
    bool extended;
  };
  // A key's press or release handed on that the timer has not seen yet.
  struct Unseen {
    uint8_t make;
    bool extended;
    uint64_t sent_ns;
    uint64_t last_byte;          // the controller's byte count once its code is sent
    bool read = false;           // the code has left port 60h
    uint64_t timer_at_read = 0;  // IRQ 0 taken when that was first seen
  };
  bool Seen(machine::Machine& m, Unseen& change) const;

  std::deque<Event> queue_;
  std::vector<Unseen> unseen_;
};

}  // namespace host

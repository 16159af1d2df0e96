// The live hosts' keys on their way to the keyboard: taps whose press and
// release come in one frame's poll reach the program's key table.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "host/key_hold.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "input/timer.h"
#include "machine/vga_timing.h"
#include "settings/settings.h"
#include "support/support.h"

namespace {

struct Key {
  uint8_t make;
  bool extended;
};
constexpr Key kEnter{0x1C, false};
constexpr Key kDown{0x50, true};
constexpr Key kA{0x1E, false};
// The program's timer period: 22095 counts of the 1.19318 MHz clock.
constexpr uint64_t kTickNs = 18'518'000;

struct Step {
  bool down;
  Key key;
};

// The program's keyboard and timer on a fresh machine, fed by a KeyHold
// once a frame as the hosts feed it; `Keys` is looked at every millisecond.
class KeyHoldRun {
 public:
  KeyHoldRun() {
    std::fill(std::begin(shortest_down_ns_), std::end(shortest_down_ns_), UINT64_MAX);
    m_ = test::FreshMachine(dir_.path(), {"-RUN"});
    frame::ResetState();
    settings::ResetState();
    input::ResetState();
    input::InstallKeyboard();
    input::InstallTimer();
  }
  ~KeyHoldRun() { frame::RunCleanupChain(); }

  machine::Machine& m() { return *m_; }
  host::KeyHold& keys() { return keys_; }

  // Runs `frames` frames; `at_frame(n)` queues that frame's keys.
  void Run(uint64_t frames, const std::function<void(uint64_t)>& at_frame) {
    for (uint64_t n = 0; n < frames; ++n, ++frame_) {
      uint64_t due_ns = machine::vga_timing::RetraceStartNs(frame_);
      for (uint64_t t = std::min(m_->now_ns() + kLookNs, due_ns);; t = std::min(t + kLookNs, due_ns)) {
        m_->AdvanceTo(t);
        Look(n);
        if (t == due_ns) break;
      }
      at_frame(n);
      keys_.Deliver(*m_);
    }
  }
  int presses_seen(uint8_t make) const { return presses_seen_[make]; }
  uint64_t last_down_frame(uint8_t make) const { return last_down_frame_[make]; }
  // The shortest time a press stood in the key table.
  uint64_t shortest_down_ns(uint8_t make) const { return shortest_down_ns_[make]; }

 private:
  static constexpr uint64_t kLookNs = 1'000'000;
  void Look(uint64_t n) {
    for (int k = 0; k < 128; ++k) {
      bool down = input::Keys[k] != 0;
      if (down && !was_down_[k]) {
        ++presses_seen_[k];
        down_since_ns_[k] = m_->now_ns();
      }
      if (!down && was_down_[k])
        shortest_down_ns_[k] = std::min(shortest_down_ns_[k], m_->now_ns() - down_since_ns_[k]);
      if (down) last_down_frame_[k] = n;
      was_down_[k] = down;
    }
  }

  test::ScratchDir dir_;
  std::unique_ptr<machine::Machine> m_;
  host::KeyHold keys_;
  uint64_t frame_ = 10;
  bool was_down_[128] = {};
  int presses_seen_[128] = {};
  uint64_t last_down_frame_[128] = {};
  uint64_t down_since_ns_[128] = {};
  uint64_t shortest_down_ns_[128] = {};
};

TEST(KeyHold, TapsWithinOnePollReachTheProgramsKeyTableInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<Step> steps;  // all queued in one frame
    std::vector<std::pair<uint8_t, int>> seen;
  } cases[] = {
      {"Enter", {{true, kEnter}, {false, kEnter}}, {{0x1C, 1}}},
      {"an extended key", {{true, kDown}, {false, kDown}}, {{0x50, 1}}},
      {"two taps of one key", {{true, kEnter}, {false, kEnter}, {true, kEnter}, {false, kEnter}}, {{0x1C, 2}}},
      {"three keys", {{true, kA}, {false, kA}, {true, kDown}, {false, kDown}, {true, kEnter}, {false, kEnter}},
       {{0x1E, 1}, {0x50, 1}, {0x1C, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyHoldRun run;
    run.Run(40, [&](uint64_t n) {
      if (n != 2) return;
      for (const auto& s : c.steps) {
        if (s.down)
          run.keys().Press(s.key.make, s.key.extended);
        else
          run.keys().Release(s.key.make, s.key.extended);
      }
    });
    for (auto [make, times] : c.seen) {
      EXPECT_EQ(run.presses_seen(make), times) << "key " << int(make);
      // In two of the timer's copies of the table: as long as the menu
      // needs to take a choice.
      EXPECT_GE(run.shortest_down_ns(make), 2 * kTickNs - 1'000'000) << "key " << int(make);
    }
    EXPECT_EQ(run.keys().waiting(), 0u);
    // Each key is let go a few ticks after its turn: the whole of "three
    // keys" is done in 13 frames (186 ms).
    for (auto [make, times] : c.seen) EXPECT_LE(run.last_down_frame(make), 2u + 13u) << "key " << int(make);
    // The keys came in their order: A was up before Down went down.
    if (c.seen.size() == 3) {
      EXPECT_LT(run.last_down_frame(0x1E), run.last_down_frame(0x50));
    }
  }
}

TEST(KeyHold, AKeyHeldLongerThanTwoTicksIsLetGoAtOnce) {
  KeyHoldRun run;
  run.Run(30, [&](uint64_t n) {
    if (n == 1) run.keys().Press(kEnter.make, kEnter.extended);
    if (n == 20) run.keys().Release(kEnter.make, kEnter.extended);
  });
  EXPECT_EQ(run.presses_seen(0x1C), 1);
  // Up in the key table at the first tick after the release (18.5 ms, two
  // frames at most): the release was not held.
  EXPECT_LE(run.last_down_frame(0x1C), 21u);
  EXPECT_GE(run.last_down_frame(0x1C), 19u);
}

TEST(KeyHold, WithoutATimerAReleaseWaitsAtMostItsBound) {
  // The timer's line masked: no tick will ever see the key, and the
  // release still goes, after kMaxHoldNs, with the keys behind it.
  KeyHoldRun run;
  run.m().Out(0x21, uint8_t(run.m().pic.imr() | 0x01));
  uint64_t released_frame = 0;
  run.Run(40, [&](uint64_t n) {
    if (n == 1) {
      run.keys().Press(kA.make, kA.extended);
      run.keys().Release(kA.make, kA.extended);
      run.keys().Press(kEnter.make, kEnter.extended);
    }
    if (!released_frame && run.keys().waiting() == 0) released_frame = n;
  });
  // Delivered in the frame after `n`'s check, so 250 ms is frame 1 + 18.
  EXPECT_GE(released_frame, 1u + 17u);
  EXPECT_LE(released_frame, 1u + 19u);
  EXPECT_EQ(input::LiveKeys[0x1E], 0);
  EXPECT_NE(input::LiveKeys[0x1C], 0);
  run.m().Out(0x21, uint8_t(run.m().pic.imr() & ~0x01));
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "hardware/cpu.h"
#include "hardware/ports.h"
#include "machine/pic.h"
#include "machine/scheduler.h"
#include "support/support.h"

namespace {

TEST(Scheduler, RunsEventsInTimeOrderAndTiesInSchedulingOrder) {
  machine::Scheduler s;
  std::vector<std::string> order;
  s.Schedule(300, "c", [&] { order.push_back("c@" + std::to_string(s.now_ns())); });
  s.Schedule(100, "a", [&] { order.push_back("a@" + std::to_string(s.now_ns())); });
  s.Schedule(300, "d", [&] { order.push_back("d@" + std::to_string(s.now_ns())); });
  auto cancelled = s.Schedule(200, "x", [&] { order.push_back("x"); });
  s.Schedule(100, "b", [&] {
    order.push_back("b@" + std::to_string(s.now_ns()));
    // An event scheduled in the past runs at once, at now.
    s.Schedule(50, "late", [&] { order.push_back("late@" + std::to_string(s.now_ns())); });
  });
  EXPECT_TRUE(s.Cancel(cancelled));
  EXPECT_FALSE(s.Cancel(cancelled));
  while (s.RunNext(250)) {
  }
  EXPECT_EQ(s.now_ns(), 100u);
  while (s.RunNext(1000)) {
  }
  EXPECT_EQ(order, (std::vector<std::string>{"a@100", "b@100", "late@100", "c@300", "d@300"}));
}

TEST(Scheduler, KeepsTimeOrderAndSchedulingOrderThroughCancelsAndEventsScheduledByEvents) {
  // A long mixed run against the plain rule: pending events are kept as
  // (due, sequence) pairs and the smallest runs next. Few distinct due
  // times, so most events tie; events schedule more from inside their
  // action, cancel others, and whole names are cancelled.
  machine::Scheduler s;
  struct Pending {
    uint64_t due;
    uint64_t sequence;
    machine::EventId id;
    const char* name;
  };
  std::vector<Pending> model;
  std::vector<uint64_t> ran, expected;
  uint64_t sequence = 0;
  uint32_t random = 12345;
  auto next_random = [&] { return random = random * 1103515245u + 12345u, random >> 16; };
  static const char* const kNames[] = {"tick", "block", "key"};
  std::function<void(int)> add = [&](int depth) {
    uint64_t due = s.now_ns() + next_random() % 4 * 100;
    if (next_random() % 8 == 0) due = s.now_ns() > 150 ? s.now_ns() - 150 : 0;  // in the past: runs at now
    const char* name = kNames[next_random() % 3];
    uint64_t mine = sequence++;
    machine::EventId id = s.Schedule(due, name, [&, mine, depth] {
      ran.push_back(mine);
      if (depth < 3 && next_random() % 2) add(depth + 1);
      if (!model.empty() && next_random() % 5 == 0) {
        size_t k = next_random() % model.size();
        EXPECT_TRUE(s.Cancel(model[k].id));
        EXPECT_FALSE(s.IsScheduled(model[k].id));
        model.erase(model.begin() + long(k));
      }
    });
    EXPECT_TRUE(s.IsScheduled(id));
    model.push_back({std::max(due, s.now_ns()), mine, id, name});
  };
  auto run_model_next = [&] {
    auto first = std::min_element(model.begin(), model.end(), [](const Pending& a, const Pending& b) {
      return std::pair(a.due, a.sequence) < std::pair(b.due, b.sequence);
    });
    expected.push_back(first->sequence);
    model.erase(first);
  };
  for (int round = 0; round < 400; ++round) {
    for (int k = 0; k < 3; ++k) add(0);
    if (round % 50 == 49) {
      const char* name = kNames[round % 3];
      s.CancelAll(name);
      std::erase_if(model, [&](const Pending& p) { return std::string_view(p.name) == name; });
    }
    for (int k = 0; k < 2 && !model.empty(); ++k) {
      ASSERT_EQ(s.NextDue(), std::min_element(model.begin(), model.end(), [](const Pending& a, const Pending& b) {
                               return a.due < b.due;
                             })->due);
      // The model runs its next before the action changes it.
      size_t ran_before = ran.size();
      run_model_next();
      ASSERT_TRUE(s.RunNext(UINT64_MAX));
      ASSERT_EQ(ran.size(), ran_before + 1);
      ASSERT_EQ(ran.back(), expected.back());
      ASSERT_EQ(s.pending(), model.size());
    }
  }
  while (!model.empty()) {
    run_model_next();
    ASSERT_TRUE(s.RunNext(UINT64_MAX));
    ASSERT_EQ(ran.back(), expected.back());
  }
  EXPECT_FALSE(s.RunNext(UINT64_MAX));
  EXPECT_EQ(ran, expected);
  EXPECT_GT(ran.size(), 800u);  // the mix above ran long enough to mean something
}

TEST(Scheduler, ActionsOfEveryKindRunOnceAndAreFreedHoweverTheyLeave) {
  // A device's action (a lambda holding a pointer) is kept inside the event;
  // one owning something, or too big for that, is held on the heap. Either
  // kind runs once with what it captured, and a held one is freed when it
  // has run, thrown, been cancelled (one by one or by name), or is still
  // pending when the scheduler goes.
  auto token = std::make_shared<int>(0);
  std::vector<std::string> log;
  {
    machine::Scheduler s;
    std::string word = "owned";
    uint64_t big[6] = {1, 2, 3, 4, 5, 6};
    s.Schedule(10, "small", [&log] { log.push_back("small"); });
    s.Schedule(20, "owning", [&log, word, token] { log.push_back(word); });
    s.Schedule(30, "big", [&log, big] { log.push_back("big " + std::to_string(big[5])); });
    std::function<void()> general = [&log, token] { log.push_back("function"); };
    s.Schedule(40, "function", std::move(general));
    s.Schedule(50, "throws", [token] { throw std::runtime_error("bound"); });
    auto cancelled = s.Schedule(60, "cancelled", [token] { ADD_FAILURE() << "cancelled, yet run"; });
    s.Schedule(70, "by name", [token] { ADD_FAILURE() << "cancelled, yet run"; });
    s.Schedule(80, "by name", [token] { ADD_FAILURE() << "cancelled, yet run"; });
    s.Schedule(90, "left", [token] { ADD_FAILURE() << "never due"; });
    EXPECT_EQ(token.use_count(), 8);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.RunNext(45));
    EXPECT_EQ(log, (std::vector<std::string>{"small", "owned", "big 6", "function"}));
    EXPECT_EQ(token.use_count(), 6);
    EXPECT_THROW(s.RunNext(55), std::runtime_error);
    EXPECT_EQ(token.use_count(), 5);
    EXPECT_TRUE(s.Cancel(cancelled));
    s.CancelAll("by name");
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_FALSE(s.RunNext(85));
    EXPECT_EQ(s.pending(), 1u);
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST(Scheduler, ACopyRunsCopiesOfThePendingEventsAndLeavesTheOriginalAlone) {
  // A machine kept for many runs copies its scheduler at power-on: the copy
  // has its own copy of each action, inside or held, and runs the same
  // events at the same times; an action that cannot be copied is refused.
  std::vector<std::string> log;
  machine::Scheduler s;
  std::string word = "held";
  s.Schedule(10, "inside", [&log] { log.push_back("inside"); });
  s.Schedule(20, "held", [&log, word] { log.push_back(word); });
  machine::Scheduler copy(s);
  word = "changed";
  while (copy.RunNext(100)) {
  }
  EXPECT_EQ(copy.now_ns(), 20u);
  EXPECT_EQ(s.pending(), 2u);
  while (s.RunNext(100)) {
  }
  EXPECT_EQ(log, (std::vector<std::string>{"inside", "held", "inside", "held"}));

  auto owned = std::make_unique<int>(1);
  s.Schedule(30, "move only", [owned = std::move(owned)] {});
  EXPECT_THROW(machine::Scheduler{s}, std::logic_error);
}

// Interrupts are taken only at contact points, and a handler runs with the
// flag clear unless it sets it again.
struct Recorder {
  static inline std::vector<std::string> log;
  static inline bool reenable = false;
  static void Irq3() {
    log.push_back("irq3 if=" + std::to_string(hw::InterruptsEnabled()));
    if (reenable) hw::EnableInterrupts();
    hw::Out(0x80, 0);  // a contact point inside the handler
    log.push_back("irq3 done");
    hw::Out(0x20, 0x20);
  }
  static void Irq0() {
    log.push_back("irq0");
    hw::Out(0x20, 0x20);
  }
};

class InterruptDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::log.clear();
    Recorder::reenable = false;
    m = test::FreshMachine(dir.path());
    hw::SetVector(0x0B, Recorder::Irq3);
    hw::SetVector(0x08, Recorder::Irq0);
    m->pic.Out(0x21, 0xF6);  // only IRQ 0 and 3
  }
  test::ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
};

TEST_F(InterruptDelivery, TakenAtTheNextContactPointOnlyWithTheFlagSet) {
  m->scheduler.Schedule(m->now_ns(), "raise 3", [this] { m->pic.Pulse(3); });
  hw::DisableInterrupts();
  hw::Out(0x80, 0);
  EXPECT_TRUE(Recorder::log.empty());
  EXPECT_EQ(m->pic.irr() & 0x08, 0x08);  // held while the flag is clear
  hw::EnableInterrupts();
  ASSERT_EQ(Recorder::log.size(), 2u);
  EXPECT_EQ(Recorder::log[0], "irq3 if=0");
  EXPECT_TRUE(hw::InterruptsEnabled());  // IRET gives the flag back
  EXPECT_EQ(m->pic.isr(), 0);
}

TEST_F(InterruptDelivery, AHandlerThatSetsTheFlagCanBeInterruptedByAHigherLine) {
  Recorder::reenable = true;
  uint64_t t = m->now_ns();
  m->scheduler.Schedule(t, "raise 3", [this] { m->pic.Pulse(3); });
  m->scheduler.Schedule(t + 500, "raise 0", [this] { m->pic.Pulse(0); });
  hw::Out(0x80, 0);
  EXPECT_EQ(Recorder::log, (std::vector<std::string>{"irq3 if=0", "irq0", "irq3 done"}));
}

TEST_F(InterruptDelivery, AnInServiceLineBlocksItselfAndLowerLinesUntilItsEoi) {
  m->pic.Out(0x21, 0xF2);  // IRQ 0, 2, 3
  m->pic.Pulse(0);
  m->pic.Acknowledge(0);  // in service, no EOI yet
  m->pic.Pulse(3);
  EXPECT_FALSE(m->pic.Pending().has_value());
  m->pic.Out(0x20, 0x20);  // non-specific EOI clears IRQ 0
  EXPECT_EQ(m->pic.Pending(), 3);
  m->pic.Acknowledge(3);
  m->pic.Pulse(0);
  EXPECT_EQ(m->pic.Pending(), 0);  // a higher line gets past an in-service lower one
}

TEST(PicPriority, TheLineGivenIsTheFixedPriorityRuleForEveryState) {
  // Every request, mask and in-service byte against the rule read line by
  // line from IRQ 0: an in-service line blocks itself and every lower one;
  // the first requested unmasked line before that is given.
  for (unsigned irr = 0; irr < 256; ++irr)
    for (unsigned imr = 0; imr < 256; ++imr)
      for (unsigned isr = 0; isr < 256; ++isr) {
        std::optional<int> rule;
        for (int n = 0; n < 8; ++n) {
          if (isr >> n & 1) break;
          if ((irr >> n & 1) && !(imr >> n & 1)) {
            rule = n;
            break;
          }
        }
        ASSERT_EQ(machine::Pic::PendingLine(uint8_t(irr), uint8_t(imr), uint8_t(isr)), rule)
            << irr << " " << imr << " " << isr;
      }
}

TEST_F(InterruptDelivery, TheLineGivenFollowsEveryChangeOfTheRegisters) {
  // The controller works the line out when a register changes rather than
  // when asked: through a long mix of edges, acknowledgements, both EOIs,
  // mask writes and a re-initialisation, it must always be the rule's line
  // for the registers as they are.
  uint32_t random = 99;
  auto next_random = [&] { return random = random * 1103515245u + 12345u, random >> 16; };
  for (int step = 0; step < 5000; ++step) {
    switch (next_random() % 7) {
      case 0:
      case 1:
        m->pic.Pulse(int(next_random() % 8));
        break;
      case 2:
        if (auto line = m->pic.Pending()) m->pic.Acknowledge(*line);
        break;
      case 3:
        m->pic.Out(0x20, 0x20);  // non-specific EOI
        break;
      case 4:
        m->pic.Out(0x20, uint8_t(0x60 | next_random() % 8));  // specific EOI
        break;
      case 5:
        m->pic.Out(0x21, uint8_t(next_random()));  // mask
        break;
      default:
        if (next_random() % 20 == 0) {  // ICW1-ICW4 as the BIOS sends them
          m->pic.Out(0x20, 0x11);
          m->pic.Out(0x21, 0x08);
          m->pic.Out(0x21, 0x04);
          m->pic.Out(0x21, 0x01);
        } else {
          m->pic.RaiseLine(int(next_random() % 8));
          m->pic.LowerLine(int(next_random() % 8));
        }
        break;
    }
    ASSERT_EQ(m->pic.Pending(), machine::Pic::PendingLine(m->pic.irr(), m->pic.imr(), m->pic.isr())) << "step " << step;
  }
}

TEST_F(InterruptDelivery, IdleJumpsToTheNextEventAndDelayToItsEnd) {
  uint64_t t = m->now_ns();
  uint64_t seen = 0;
  m->scheduler.CancelAll("pit tick");
  m->scheduler.Schedule(t + 5'000'000, "wake", [&] { seen = m->now_ns(); });
  hw::Idle();
  EXPECT_EQ(seen, t + 5'000'000);
  EXPECT_EQ(m->now_ns(), t + 5'000'000);
  hw::Delay(10);
  EXPECT_EQ(m->now_ns(), t + 15'000'000);
}

TEST_F(InterruptDelivery, PassingTheTimeLimitStopsTheRun) {
  machine::Options options;
  options.time_limit_ns = 2'000'000'000;
  auto bounded = test::FreshMachine(dir.path(), {}, options);
  EXPECT_THROW(
      for (;;) hw::Idle(), machine::TimeLimitReached);
  EXPECT_EQ(bounded->now_ns(), 2'000'000'000u);
}

TEST_F(InterruptDelivery, PortAccessesRunUpToTheTimeLimitExactlyAndNoFurther) {
  // Accesses that end at the bound or before it pass, the first that would
  // end past it stops the run at the bound: whether or not an event falls
  // on the way (the bound with none near, and just before, on and just
  // after the first timer tick, whose handler makes accesses of its own).
  const uint64_t tick_ns = m->scheduler.NextDue().value();  // the timer's first tick, alone pending at power-on
  for (uint64_t limit_ns : {uint64_t(5'000'000), uint64_t(5'000'500), tick_ns - 1, tick_ns, tick_ns + 1, tick_ns + 3000}) {
    SCOPED_TRACE(limit_ns);
    machine::Options options;
    options.time_limit_ns = limit_ns;
    auto bounded = test::FreshMachine(dir.path(), {}, options);
    uint64_t last_end = bounded->now_ns();
    EXPECT_THROW(
        for (;;) {
          hw::Out(0x80, 0);
          ASSERT_LE(bounded->now_ns(), limit_ns);
          ASSERT_GE(bounded->now_ns(), last_end + 1000);
          last_end = bounded->now_ns();
        },
        machine::TimeLimitReached);
    EXPECT_GT(last_end + 1000, limit_ns);  // the access that stopped would have ended past it
    EXPECT_EQ(bounded->now_ns(), limit_ns);
  }
}

TEST_F(InterruptDelivery, WaitVerticalRetraceReturnsOncePerFrameEvenInsideARetrace) {
  hw::WaitVerticalRetrace();
  uint64_t first = m->now_ns();
  hw::Out(0x80, 0);  // still inside the 63.6 us retrace
  hw::WaitVerticalRetrace();
  uint64_t second = m->now_ns();
  EXPECT_NEAR(double(second - first), 14'268'123.0, 1.0);
}

}  // namespace

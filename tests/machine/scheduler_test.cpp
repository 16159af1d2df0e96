#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardware/cpu.h"
#include "hardware/ports.h"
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

TEST_F(InterruptDelivery, WaitVerticalRetraceReturnsOncePerFrameEvenInsideARetrace) {
  hw::WaitVerticalRetrace();
  uint64_t first = m->now_ns();
  hw::Out(0x80, 0);  // still inside the 63.6 us retrace
  hw::WaitVerticalRetrace();
  uint64_t second = m->now_ns();
  EXPECT_NEAR(double(second - first), 14'268'123.0, 1.0);
}

}  // namespace

// The 54 Hz timer interrupt: installed and restored, 86 of 256 ticks passed
// on to the BIOS, and its end-of-interrupt last.
#include <fstream>
#include <string>
#include <vector>

#include "hardware/bios_data_area.h"
#include "hardware/cpu.h"
#include "hardware/memory.h"
#include "input_fixture.h"

namespace {

using test::InputTest;

class Timer : public InputTest {};

TEST_F(Timer, RunsAt54HzWhileInstalledAndLeavesTheRestoredRateBehind) {
  Start();
  Install();
  EXPECT_EQ(m->vector(0x08), input::TimerInterrupt);
  EXPECT_EQ(m->pit.mode(), 3);
  EXPECT_EQ(m->pit.divisor(), 22095u);
  EXPECT_NE(m->EndCheck(), std::vector<std::string>{});
  frame::RunCleanupChain();
  EXPECT_EQ(m->vector(0x08), m->power_on_vector(0x08));
  EXPECT_EQ(m->pit.mode(), 2);
  EXPECT_EQ(m->pit.divisor_register(), 0xFFFF);
  EXPECT_EQ(m->EndCheck(), std::vector<std::string>{});
}

TEST_F(Timer, PassesExactly86Of256TicksToTheBiosAndLoses13SecondsAnHour) {
  machine::Options o;
  o.time_limit_ns = 2 * 3600ull * 1'000'000'000;
  Start(o);
  Install();
  const uint64_t first = *m->pit.next_tick_ns();
  const uint64_t start = first - 22095 * 88000 / 105;  // when the count was written
  auto bios_ticks = [&] { return hw::PeekDword(hw::bda::kSegment, hw::bda::kTimerTicks); };
  ASSERT_FALSE(RunUntil(TickAfter(start, 255) + 1000));
  EXPECT_EQ(input::TimerTicks, 255);
  EXPECT_EQ(bios_ticks(), 85u);
  // The counter's 255 and 0 are both multiples of 3: two chained ticks in a row.
  ASSERT_FALSE(RunUntil(TickAfter(start, 256) + 1000));
  EXPECT_EQ(input::TimerTicks, 0);
  EXPECT_EQ(bios_ticks(), 86u);
  // 194408 ticks in the hour: 759 whole rounds of 86, then 35 of the
  // remaining 104 counter values.
  ASSERT_FALSE(RunUntil(start + 3600ull * 1'000'000'000));
  EXPECT_EQ(bios_ticks(), 65308u);
  // The BIOS alone would have counted 65543: about 13 s slow.
  const double lost_s = (65543.0 - bios_ticks()) / 18.2065;
  EXPECT_GT(lost_s, 12.5);
  EXPECT_LT(lost_s, 13.5);
}

TEST_F(Timer, AKeyArrivingDuringTheTickIsTakenAfterItsEndOfInterruptAndSeenAtTheNextTick) {
  machine::Options o;
  o.joystick = true;  // the poll's port reads give the tick a length
  o.trace_path = (dir / "trace.txt").string();
  Start(o);
  Install();
  ASSERT_EQ(input::JoystickPresent, 1);
  const uint64_t tick = *m->pit.next_tick_ns();
  m->scheduler.Schedule(tick + 100'000, "key", [this] { m->keyboard.Press(0x1E, false); });
  ASSERT_FALSE(RunUntil(tick + 3'000'000));
  EXPECT_EQ(input::LiveKeys[0x1E], 1);
  EXPECT_EQ(input::Keys[0x1E], 0) << "the copy was made before the key's interrupt";
  ASSERT_FALSE(RunUntil(TickAfter(tick, 1) + 3'000'000));
  EXPECT_EQ(input::Keys[0x1E], 1);

  // In the trace, the keyboard's IRQ comes after the tick's EOI.
  frame::RunCleanupChain();
  m.reset();
  std::ifstream in(dir / "trace.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  size_t irq1 = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(" irq 1") != std::string::npos) {
      irq1 = i;
      break;
    }
  ASSERT_GT(irq1, 0u);
  size_t irq0 = irq1;
  while (irq0 > 0 && lines[irq0].find(" irq 0") == std::string::npos) --irq0;
  size_t eoi = 0;
  for (size_t i = irq0; i < irq1; ++i)
    if (lines[i].find(" out 020 20") != std::string::npos) eoi = i;
  EXPECT_GT(eoi, irq0) << "the tick sent its EOI before the keyboard's IRQ was taken";
  EXPECT_EQ(eoi + 1, irq1);
}

TEST_F(Timer, TouchesTheGamePortEveryTickOnlyWithAStick) {
  for (bool stick : {false, true}) {
    machine::Options o;
    o.joystick = stick;
    Start(o);
    Install();
    const uint64_t tick = *m->pit.next_tick_ns();
    const uint64_t reads = m->game_port.reads();
    const uint64_t writes = m->game_port.writes();
    ASSERT_FALSE(RunUntil(TickAfter(tick, 9) + 5'000'000));
    if (stick) {
      EXPECT_EQ(m->game_port.writes() - writes, 10u) << "one measurement a tick";
      EXPECT_GT(m->game_port.reads() - reads, 10u * 500);
    } else {
      EXPECT_EQ(m->game_port.reads() - reads, 0u);
      EXPECT_EQ(m->game_port.writes() - writes, 0u);
    }
    frame::RunCleanupChain();
  }
}

}  // namespace

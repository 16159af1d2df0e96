// The game port: axis bits that fall after the stick's RC time in virtual
// time, active-low buttons, and all bits set with nothing attached.
#include <gtest/gtest.h>

#include "hardware/ports.h"
#include "support/support.h"

namespace {

machine::Options WithStick(bool attached) {
  machine::Options o;
  o.joystick = attached;
  return o;
}

// When each axis bit was last seen set after a write, polling once a
// microsecond as a program's loop does.
struct Timing {
  uint64_t x_ns = 0;
  uint64_t y_ns = 0;
};
Timing Measure(machine::Machine& m) {
  hw::Out(0x201, 0);
  uint64_t fired = m.now_ns() - 1000;  // the write's own bus cycle
  Timing t;
  for (int i = 0; i < 20000; ++i) {
    uint64_t at = m.now_ns();
    uint8_t bits = hw::In(0x201);
    if (bits & 1) t.x_ns = at - fired;
    if (bits & 2) t.y_ns = at - fired;
    if (!(bits & 3)) break;
  }
  return t;
}

TEST(GamePort, NothingAttachedReadsAllOnes) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path(), {}, WithStick(false));
  EXPECT_EQ(hw::In(0x201), 0xFF);
  hw::Out(0x201, 0);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(hw::In(0x201), 0xFF);
  EXPECT_EQ(m->game_port.reads(), 3001u);
}

TEST(GamePort, AxisBitsFallAfterTheRcTimeOfThePosition) {
  struct Case {
    int x, y;
    uint64_t x_us, y_us;  // 24.2 us + 0.011 us per ohm, 0..100 kOhm
  };
  for (Case c : {Case{0, 0, 574, 574}, Case{-1000, 1000, 24, 1124}, Case{500, -500, 849, 299}}) {
    test::ScratchDir dir;
    auto m = test::FreshMachine(dir.path(), {}, WithStick(true));
    EXPECT_EQ(hw::In(0x201) & 0x0F, 0x0C) << "idle one-shots read 0; the absent second stick reads 1";
    m->game_port.SetPosition(c.x, c.y);
    Timing t = Measure(*m);
    // The bit is still set at the last whole microsecond below the RC time.
    EXPECT_EQ(t.x_ns / 1000, c.x_us) << c.x;
    EXPECT_EQ(t.y_ns / 1000, c.y_us) << c.y;
  }
}

TEST(GamePort, AMovedStickCountsFromTheNextWrite) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path(), {}, WithStick(true));
  hw::Out(0x201, 0);
  m->game_port.SetPosition(-1000, -1000);  // moved while the one-shots run
  m->AdvanceTo(m->now_ns() + 100'000);
  EXPECT_EQ(hw::In(0x201) & 3, 3) << "the running measurement keeps the old timing";
  Timing t = Measure(*m);
  EXPECT_EQ(t.x_ns / 1000, 24u);
}

TEST(GamePort, ButtonsReadLowWhilePressedAndIgnoreTheTrigger) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path(), {}, WithStick(true));
  EXPECT_EQ(hw::In(0x201) & 0xF0, 0xF0);
  m->game_port.SetButton(2, true);
  EXPECT_EQ(hw::In(0x201) & 0xF0, 0xD0);
  hw::Out(0x201, 0);
  EXPECT_EQ(hw::In(0x201) & 0xF0, 0xD0);
  m->game_port.SetButton(1, true);
  m->game_port.SetButton(2, false);
  EXPECT_EQ(hw::In(0x201) & 0xF0, 0xE0);
}

}  // namespace

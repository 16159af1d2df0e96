// The mouse driver: reset defaults, the virtual screen's coordinates, the
// event handler called from the mouse's interrupt, and no driver at all.
#include <gtest/gtest.h>

#include <vector>

#include "hardware/cpu.h"
#include "hardware/mouse_driver.h"
#include "support/support.h"

namespace {

// Drives the mouse from both ends: the program's calls in hw::mouse on one side, the device object
// m->mouse on the other, which the tests move and click. A test installs Handler, injects pixel
// positions or button changes, lets time or an interrupt enable deliver them, and compares what
// g_calls collected. Each record also holds the interrupt flag as seen inside the handler. The
// list is global because the handler is a plain function with no object behind it, so the fixture
// empties it before each test.
struct Call {
  uint16_t events, x, y;
  bool interrupts_enabled;
  bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;
void Handler(uint16_t events, uint16_t, uint16_t x, uint16_t y) {
  g_calls.push_back({events, x, y, hw::InterruptsEnabled()});
}

class MouseDriver : public testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  test::ScratchDir dir;
};

TEST_F(MouseDriver, ResetReportsTwoButtonsAndRestoresEveryDefault) {
  auto m = test::FreshMachine(dir.path());
  hw::mouse::SetEventHandler(hw::mouse::kAllEvents, Handler);
  // Mask, handler, limits and ratio all get values other than their defaults, so the checks after
  // Reset fail if one is left behind.
  hw::mouse::SetHorizontalLimits(100, 10);
  hw::mouse::SetMickeyRatio(4, 8);
  auto r = hw::mouse::Reset();
  EXPECT_EQ(r.status, 0xFFFF);
  EXPECT_EQ(r.buttons, 2);
  EXPECT_EQ(m->mouse.mask(), 0);
  EXPECT_EQ(m->mouse.handler(), nullptr);
  EXPECT_EQ(m->mouse.min_x(), 0);
  EXPECT_EQ(m->mouse.max_x(), 639);
  EXPECT_EQ(m->mouse.x(), 320);
  EXPECT_EQ(m->mouse.y(), 100);
  EXPECT_EQ(m->mouse.mickeys_x(), 8);
  EXPECT_EQ(m->mouse.mickeys_y(), 16);
}

TEST_F(MouseDriver, TheHandlerRunsInTheMousesInterruptWithVirtualCoordinatesInsideTheLimits) {
  auto m = test::FreshMachine(dir.path());
  hw::mouse::SetEventHandler(hw::mouse::kMoved, Handler);
  hw::mouse::SetHorizontalLimits(640, 20);  // reversed limits are swapped
  hw::mouse::SetVerticalLimits(0, 150);
  m->scheduler.Schedule(5'000'000, "mouse", [&] { m->mouse.MoveToPixel(100, 50); });
  // Outside both limits: x 0 is raised to 20 and y 199 lowered to 150. The earlier report would
  // have given 200, 50.
  m->scheduler.Schedule(6'000'000, "mouse", [&] { m->mouse.MoveToPixel(0, 199); });
  hw::DisableInterrupts();
  m->AdvanceTo(10'000'000);
  EXPECT_TRUE(g_calls.empty()) << "the mouse's interrupt waits for the interrupt flag";
  // Enabling delivers the waiting interrupt before it returns, so the check needs no further
  // AdvanceTo.
  hw::EnableInterrupts();
  // Only the last report is seen when the interrupt comes late.
  EXPECT_EQ(g_calls, (std::vector<Call>{{hw::mouse::kMoved, 20, 150, false}}));
  // Virtual x is twice the pixel column, 159 * 2 = 318, while y stays as it is.
  m->scheduler.Schedule(m->now_ns() + 1000, "mouse", [&] { m->mouse.MoveToPixel(159, 20); });
  m->AdvanceTo(m->now_ns() + 10'000);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1], (Call{hw::mouse::kMoved, 318, 20, false}));
}

TEST_F(MouseDriver, ButtonChangesReachTheHandlerInOrderEvenWhenTheInterruptComesLate) {
  auto m = test::FreshMachine(dir.path());
  std::vector<uint16_t> held;
  // A lambda with captures does not convert to a function pointer; a static can be used without
  // capturing it. It points at a local, so it is valid only during this test.
  static std::vector<uint16_t>* g_held;
  g_held = &held;
  hw::mouse::SetEventHandler(hw::mouse::kAllEvents, [](uint16_t events, uint16_t buttons, uint16_t x, uint16_t y) {
    Handler(events, buttons, x, y);
    g_held->push_back(buttons);
  });
  hw::DisableInterrupts();
  m->mouse.MoveToPixel(10, 20);
  m->mouse.SetButton(1, true);
  m->mouse.SetButton(2, true);
  m->mouse.SetButton(1, true);  // already down: no event
  m->mouse.SetButton(1, false);
  m->AdvanceTo(1'000'000);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(m->mouse.buttons(), 0) << "the driver has not taken the reports yet";
  hw::EnableInterrupts();
  EXPECT_EQ(g_calls, (std::vector<Call>{{hw::mouse::kMoved, 20, 20, false},
                                        {hw::mouse::kLeftPressed, 20, 20, false},
                                        {hw::mouse::kRightPressed, 20, 20, false},
                                        {hw::mouse::kLeftReleased, 20, 20, false}}));
  // Bit 0 is left and bit 1 right: none at the move, 1, then both as 3, then 2 once left is up.
  EXPECT_EQ(held, (std::vector<uint16_t>{0, 1, 3, 2}));
  EXPECT_EQ(m->mouse.buttons(), 2);
  // A handler that asked for moves only hears no buttons.
  g_calls.clear();
  hw::mouse::SetEventHandler(hw::mouse::kMoved, Handler);
  m->mouse.SetButton(2, false);
  m->AdvanceTo(2'000'000);
  EXPECT_TRUE(g_calls.empty());
  // The event mask filters calls only; the driver's button state still follows the release.
  EXPECT_EQ(m->mouse.buttons(), 0);
}

TEST_F(MouseDriver, AHandlerLeftInstalledFailsTheEndCheck) {
  auto m = test::FreshMachine(dir.path());
  hw::mouse::SetEventHandler(hw::mouse::kAllEvents, Handler);
  auto lines = m->EndCheck();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("mouse") != l.npos; }), 1);
  hw::mouse::SetEventHandler(0, nullptr);
  m->scheduler.Schedule(m->now_ns(), "mouse", [&] { m->mouse.MoveToPixel(1, 1); });
  m->AdvanceTo(m->now_ns() + 10'000);
  EXPECT_TRUE(g_calls.empty());
  lines = m->EndCheck();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("mouse") != l.npos; }), 0);
}

TEST_F(MouseDriver, WithoutAMouseTheResetSaysNoneAndNothingElseHappens) {
  machine::Options o;
  o.mouse = false;
  auto m = test::FreshMachine(dir.path(), {}, o);
  EXPECT_EQ(hw::mouse::Reset().status, 0);
  hw::mouse::SetEventHandler(hw::mouse::kAllEvents, Handler);
  m->mouse.MoveToPixel(10, 10);
  m->mouse.SetButton(1, true);
  m->AdvanceTo(1'000'000);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(m->mouse.buttons(), 0);
  EXPECT_EQ(m->mouse.mask(), 0);
  // Vector 0Ch is IRQ 4, bit 4 (10h) of the mask; installing a handler must not hook it either.
  EXPECT_EQ(m->power_on_vector(0x0C), m->vector(0x0C));
  EXPECT_TRUE(m->pic.imr() & 0x10) << "no driver unmasks the mouse's line";
}

}  // namespace

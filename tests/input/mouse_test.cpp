// The mouse layer's effect on the driver: one reset without a mouse; with
// one, a handler for the whole run and none left after it.
#include "hardware/mouse_driver.h"
#include "input_fixture.h"

namespace {

using test::InputTest;

// Checks the mouse layer from two sides, the simulated driver in m->mouse and the input variables
// the layer fills. Both tests go through Start, Install and RunCleanupChain in that order, and
// EndCheck must then list nothing.
class Mouse : public InputTest {};

TEST_F(Mouse, WithoutAMouseStartUpAndShutdownMakeOneDriverCall) {
  machine::Options o;
  o.mouse = false;
  Start(o);
  Install();
  frame::RunCleanupChain();
  // Counted after the clean-up, so the clean-up may not add a call of its own when no mouse was
  // found.
  EXPECT_EQ(m->mouse.calls(), 1);
  EXPECT_EQ(input::MousePresent, 0);
  EXPECT_EQ(m->EndCheck(), std::vector<std::string>{});
}

TEST_F(Mouse, WithAMouseTheHandlerKeepsThePixelPositionUntilTheEnd) {
  Start();
  Install();
  EXPECT_EQ(input::MousePresent, 1);
  EXPECT_EQ(m->mouse.handler(), input::MouseEvent);
  EXPECT_EQ(m->mouse.mask(), 0xFFFF);
  EXPECT_EQ(m->mouse.max_x(), 640);
  EXPECT_EQ(m->mouse.max_y(), 199);
  EXPECT_EQ(m->mouse.mickeys_x(), 4);
  EXPECT_EQ(m->mouse.mickeys_y(), 8);
  EXPECT_EQ(m->mouse.x(), 320);
  EXPECT_EQ(m->mouse.y(), 100);
  m->scheduler.Schedule(m->now_ns() + 1'000'000, "mouse", [this] { m->mouse.MoveToPixel(319, 7); });
  ASSERT_FALSE(RunUntil(m->now_ns() + 5'000'000));
  // MouseX is in pixel columns, although the driver's horizontal range was set to 640.
  EXPECT_EQ(input::MouseX, 319);
  EXPECT_EQ(input::MouseY, 7);
  frame::RunCleanupChain();
  EXPECT_EQ(m->mouse.mask(), 0);
  EXPECT_EQ(m->mouse.handler(), nullptr);
  EXPECT_EQ(m->EndCheck(), std::vector<std::string>{});
  m->scheduler.Schedule(m->now_ns(), "mouse", [this] { m->mouse.MoveToPixel(1, 1); });
  m->AdvanceTo(m->now_ns() + 5'000'000);
  EXPECT_EQ(input::MouseX, 319) << "mouse activity after the end calls nothing";
  // Still the one call made by the move to 319, 7.
  EXPECT_EQ(m->mouse.handler_calls(), 1);
}

}  // namespace

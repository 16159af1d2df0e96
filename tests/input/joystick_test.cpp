// The joystick: detection at installation, calibration around the rest
// position, the direction bytes from each tick's measurement and the count
// loop's bound.
#include <vector>

#include "input_fixture.h"

namespace {

using test::InputTest;

// The tests follow a stick position from the game port to the program's flags. Installation
// measures the stick, decides whether one is present and sets the limits; after that each timer
// tick measures again, compares the counts with the limits and updates the direction, button and
// action bytes. StartWith has to come before Install, because it makes the machine and zeroes the
// input state. Time is virtual, so the counts are exact and can be compared with fixed numbers.
class Joystick : public InputTest {
 protected:
  void StartWith(bool stick) {
    machine::Options o;
    o.joystick = stick;
    Start(o);
  }
};

TEST_F(Joystick, NothingAttachedRunsTheCountLoopToItsBoundAndIsAbsent) {
  StartWith(false);
  // Installation overwrites this with what it detects, so it has to read 0 afterwards although it
  // starts as 1.
  settings::ConfigRecord.JoystickOn = 1;  // the stored value never matters
  Install();
  EXPECT_EQ(input::JoyX, 15536);
  EXPECT_EQ(input::JoyY, 15536);
  // One trigger, the buttons read, then 15536 counted reads.
  EXPECT_EQ(m->game_port.writes(), 1u);
  // Both axes reach 15536 within the same 15536 reads, so a single loop counts them together; a
  // loop for each would double the figure.
  EXPECT_EQ(m->game_port.reads(), 1u + 15536u);
  EXPECT_EQ(input::JoystickPresent, 0);
  EXPECT_EQ(settings::ConfigRecord.JoystickOn, 0);
  EXPECT_TRUE(hw::InterruptsEnabled()) << "the measurement enables interrupts at its end";
}

TEST_F(Joystick, ACentredStickIsDetectedAndCalibratedAHundredMillisecondsLater) {
  StartWith(true);
  Install();
  EXPECT_EQ(input::JoystickPresent, 1);
  EXPECT_EQ(settings::ConfigRecord.JoystickOn, 1);
  // A centred stick times 574.2 us: 573 counted reads at one a microsecond
  // (the first read after the trigger is the buttons'). For an odd centre
  // the lower limit is rounded up.
  EXPECT_EQ(input::JoyX, 573);
  // The limits lie half the centre count to either side, with the half rounded down: 573 / 2 =
  // 286, so 573 - 286 = 287 and 573 + 286 = 859.
  EXPECT_EQ(input::JoyLeftLimit, 287);
  EXPECT_EQ(input::JoyRightLimit, 859);
  EXPECT_EQ(input::JoyUpLimit, 287);
  EXPECT_EQ(input::JoyDownLimit, 859);
  EXPECT_GE(m->now_ns(), 100'000'000u);
}

TEST_F(Joystick, TheStickPositionAtCalibrationBecomesTheCentre) {
  StartWith(true);
  // The move at 50 ms falls between the detection and the calibration 100 ms later, so the limits
  // have to come from the second measurement: 848 - 424 = 424 and 23 - 11 = 12.
  m->scheduler.Schedule(50'000'000, "stick", [this] { m->game_port.SetPosition(500, -1000); });
  Install();
  EXPECT_EQ(input::JoystickPresent, 1);
  EXPECT_EQ(input::JoyLeftLimit, 848 - 848 / 2);  // 849.2 us
  EXPECT_EQ(input::JoyUpLimit, 23 - 23 / 2);      // 24.2 us
}

TEST_F(Joystick, ATickTurnsPositionsAndButtonsIntoStateBytesAndActions) {
  struct Case {
    int x, y;
    bool button1, button2;
    uint8_t left, right, up, down;
  };
  // A unit of position is worth 0.55 us, so 400 gives 794.2 us or 793 counts, short of the right
  // limit of 859, and 600 gives 904.2 us or 903 counts, beyond it.
  const std::vector<Case> cases = {
      {0, 0, false, false, 0, 0, 0, 0},      {-1000, -1000, false, false, 1, 0, 1, 0},
      {1000, 1000, false, false, 0, 1, 0, 1}, {-1000, 1000, true, false, 1, 0, 0, 1},
      {400, -400, false, true, 0, 0, 0, 0},   {600, 0, true, true, 0, 1, 0, 0},
  };
  StartWith(true);
  Install();
  uint64_t tick = *m->pit.next_tick_ns();
  for (const auto& c : cases) {
    m->game_port.SetPosition(c.x, c.y);
    m->game_port.SetButton(1, c.button1);
    m->game_port.SetButton(2, c.button2);
    // The tick does the measuring, so the run stops 2 ms after it; full deflection takes about 1.1
    // ms.
    ASSERT_FALSE(RunUntil(tick + 2'000'000));
    tick = TickAfter(tick, 1);
    EXPECT_EQ(input::JoyLeft, c.left) << c.x << "," << c.y;
    EXPECT_EQ(input::JoyRight, c.right) << c.x << "," << c.y;
    EXPECT_EQ(input::JoyUp, c.up) << c.x << "," << c.y;
    EXPECT_EQ(input::JoyDown, c.down) << c.x << "," << c.y;
    EXPECT_EQ(input::JoyButton1, c.button1);
    EXPECT_EQ(input::JoyButton2, c.button2);
    // The joystick reaches the flags in the same tick.
    EXPECT_EQ(input::ActionLeft, c.left);
    EXPECT_EQ(input::ActionRight, c.right);
    EXPECT_EQ(input::ActionUp, c.up);
    EXPECT_EQ(input::ActionDown, c.down);
    EXPECT_EQ(input::ActionFire1, c.button1);
    EXPECT_EQ(input::ActionFire2, c.button2);
  }
}

// With the stick out, a count that runs to its bound of 15536 lies far beyond the right and down
// limits of 859. The bound must therefore read as no direction at all, or pulling the plug would
// leave right and down held.
TEST_F(Joystick, AStickPulledOutHoldsNoDirectionAndWorksAgainWhenPutBack) {
  StartWith(true);
  Install();
  ASSERT_EQ(input::JoystickPresent, 1);
  uint64_t tick = *m->pit.next_tick_ns();
  struct Step {
    const char* what;
    bool attached;
    int x, y;
    uint8_t right, down, left, up;
  } steps[] = {
      {"held right and down", true, 1000, 1000, 1, 1, 0, 0},
      {"pulled out while held", false, 1000, 1000, 0, 0, 0, 0},
      {"still out", false, 0, 0, 0, 0, 0, 0},
      {"put back, left and up", true, -1000, -1000, 0, 0, 1, 1},
      {"put back, centred", true, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    m->game_port.SetAttached(step.attached);
    m->game_port.SetPosition(step.x, step.y);
    ASSERT_FALSE(RunUntil(tick + 2'000'000));
    tick = TickAfter(tick, 1);
    EXPECT_EQ(input::JoyRight, step.right);
    EXPECT_EQ(input::JoyDown, step.down);
    EXPECT_EQ(input::JoyLeft, step.left);
    EXPECT_EQ(input::JoyUp, step.up);
    EXPECT_EQ(input::ActionRight, step.right);
    EXPECT_EQ(input::ActionDown, step.down);
    EXPECT_EQ(input::JoyButton1, 0);
  }
  EXPECT_EQ(input::JoystickPresent, 1) << "the detection is not run again";
}

TEST_F(Joystick, ACountEqualToALimitIsBeyondIt) {
  StartWith(true);
  Install();
  // Both axes lie inside the calibrated limits here, at about 298 and 848 counts against 287 and
  // 859, so it is the limits moved below that decide.
  m->game_port.SetPosition(-500, 500);
  input::ReadJoystick();
  const uint16_t x = input::JoyX;
  const uint16_t y = input::JoyY;
  input::JoyLeftLimit = x;
  input::JoyDownLimit = y;
  input::PollJoystick();
  EXPECT_EQ(input::JoyLeft, 1);
  EXPECT_EQ(input::JoyDown, 1);
  // One count of room on each axis is enough to release the direction. PollJoystick measures
  // afresh, which works because the stick hasn't moved and gives the same counts.
  input::JoyLeftLimit = uint16_t(x - 1);
  input::JoyDownLimit = uint16_t(y + 1);
  input::PollJoystick();
  EXPECT_EQ(input::JoyLeft, 0);
  EXPECT_EQ(input::JoyDown, 0);
}

}  // namespace

// The gamepad as the PC's joystick, the rule the window and the browser page
// share: centred through the first half second, a dead zone around the
// middle, the direction pad at full deflection; the port follows the pad
// only when what it shows changes.
#include <gtest/gtest.h>

#include "host/stick.h"
#include "machine/machine.h"
#include "support/support.h"

namespace {

TEST(Stick, ThePadReadsThroughTheRestAndTheDeadZone) {
  struct Case {
    const char* what;
    std::optional<host::PadReading> pad;
    uint64_t now_ns;
    host::StickState shown;
  };
  host::PadReading pushed{32767, -32768, false, false, false, false, true, true};
  host::PadReading inside{7999, -7999};
  host::PadReading edge{8000, -8000};
  host::PadReading dpad{-20000, 20000, false, true, true, false, false, false};
  const Case cases[] = {
      {"no pad", std::nullopt, 1'000'000'000, {}},
      {"at rest through the start", pushed, host::kStickAtRestNs - 1, {}},
      {"full deflection, clamped", pushed, host::kStickAtRestNs, {1000, -1000, true, true}},
      {"inside the dead zone", inside, 1'000'000'000, {}},
      {"at its edge", edge, 1'000'000'000, {8000 * 1000 / 32767, -8000 * 1000 / 32767}},
      {"the direction pad over the stick", dpad, 1'000'000'000, {1000, -1000}},
  };
  for (const auto& c : cases) {
    const host::StickState got = host::StickFromPad(c.pad, c.now_ns);
    EXPECT_EQ(got, c.shown) << c.what << ": " << got.x << "," << got.y;
  }
}

TEST(Stick, ThePortFollowsThePadOnlyWhenItChanges) {
  test::ScratchDir dir;
  machine::Options options;
  options.dir = dir.path();
  options.joystick = true;
  machine::Machine m(options);
  m.AdvanceTo(host::kStickAtRestNs);
  auto button1_down = [&m] { return (m.game_port.In(0x201) & 0x10) == 0; };
  host::StickFollower follower;
  // A script's button stands while the pad stays as it was last shown (at
  // rest); the pad's own press and release then reach the port.
  m.game_port.SetButton(1, true);
  follower.Follow(m, host::PadReading{100, -100});
  EXPECT_TRUE(button1_down());
  host::PadReading pressed;
  pressed.button1 = true;
  follower.Follow(m, pressed);
  EXPECT_TRUE(button1_down());
  follower.Follow(m, host::PadReading{});
  EXPECT_FALSE(button1_down());
  // Without a stick in the port nothing is passed on.
  options.joystick = false;
  machine::Machine bare(options);
  host::StickFollower other;
  other.Follow(bare, pressed);
  EXPECT_EQ(bare.game_port.In(0x201), 0xFF);
}

}  // namespace

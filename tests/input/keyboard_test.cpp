// The keyboard interrupt's key table, the action flags, the flush at
// installation and the emergency exit.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hardware/keyboard_bios.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"
#include "input_fixture.h"
#include "machine/bios_keyboard.h"

namespace {

using test::InputTest;

// Bytes sent by the simulated keyboard are followed through the program's interrupt into LiveKeys,
// then at timer ticks into the snapshot Keys and from there into the action flags. Most tests call
// Start and Install and then let virtual time pass with RunUntil, since nothing arrives until the
// clock moves. Alt and Q together end the program from inside the interrupt; RunUntil catches
// that, runs the clean-up chain and returns the exit code. Tests that start several machines have
// to run the clean-up chain between them, as TearDown runs only once at the end.
class KeyTable : public InputTest {};

TEST_F(KeyTable, ScanCodesSetAndClearTheEntriesOfTheirLowSevenBits) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::map<int, int> entries;  // every other entry 0
  };
  // Bit 7 tells a break from a make and the other seven bits choose the entry: 9Eh clears 1Eh, and
  // E1h clears 61h, which was 0 already. The prefix E0h leaves no mark, so grey keys share the
  // entries of their keypad twins and a fake shift (E0h 2Ah) counts as a real one.
  const std::vector<Case> cases = {
      {"make", {0x1E}, {{0x1E, 1}}},
      {"each make adds one", {0x1E, 0x1E, 0x1E}, {{0x1E, 3}}},
      {"break", {0x1E, 0x9E}, {}},
      {"grey Up sets the keypad 8 entry", {0xE0, 0x48}, {{0x48, 1}}},
      {"grey and keypad Up share an entry", {0x48, 0xE0, 0x48, 0xE0, 0xC8}, {}},
      {"error byte", {0x1E, 0xFF}, {{0x1E, 1}}},
      {"lone prefix", {0xE0}, {}},
      {"break of a key not held", {0x9E}, {}},
      {"fake shift around a grey key", {0xE0, 0x2A, 0xE0, 0x37}, {{0x2A, 1}, {0x37, 1}}},
      {"pause: E1 reads as the break of 61h", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
  };
  for (const auto& c : cases) {
    Start();
    Install();
    for (uint8_t b : c.bytes) m->keyboard.Send({b});
    ASSERT_FALSE(RunUntil(m->now_ns() + 50'000'000));
    // All 256 entries are checked, so a byte that lands in the wrong entry fails the case as well.
    for (int k = 0; k < 256; ++k) {
      auto it = c.entries.find(k);
      EXPECT_EQ(input::LiveKeys[k], it == c.entries.end() ? 0 : it->second) << c.what << ", entry " << k;
    }
    // The set-ups are undone before the next case starts a new machine.
    frame::RunCleanupChain();
  }
}

// An entry is one byte, and adding one to 255 would wrap to 0, which means released. The count
// steps from 255 to 128 instead, so a key held for long stays between 128 and 255 until its break
// clears it.
TEST_F(KeyTable, AKeyHeldThroughTypematicRepeatNeverReadsZero) {
  Start();
  Install();
  // Later counts are taken relative to this one, so bytes sent before the press don't matter.
  const uint64_t makes_before = m->keyboard.bytes_sent();
  m->keyboard.Press(0x1E, false);
  // 256 makes take 0.5 s + 255 repeats of 91.74 ms: sample every 10 ms.
  while (m->keyboard.bytes_sent() - makes_before < 256) {
    // Steps of 10 ms are shorter than the repeat period, so the loop ends right after the 256th
    // make, before the 257th can change the entry.
    ASSERT_FALSE(RunUntil(m->now_ns() + 10'000'000));
    ASSERT_NE(input::LiveKeys[0x1E], 0);
    ASSERT_NE(input::Keys[0x1E], 0) << "at " << m->now_ns();
  }
  EXPECT_EQ(input::LiveKeys[0x1E], 128) << "the 256th make goes from 255 to 128";
  while (m->keyboard.bytes_sent() - makes_before < 257) ASSERT_FALSE(RunUntil(m->now_ns() + 10'000'000));
  EXPECT_EQ(input::LiveKeys[0x1E], 129);
  m->keyboard.Release(0x1E, false);
  ASSERT_FALSE(RunUntil(m->now_ns() + 50'000'000));
  EXPECT_EQ(input::LiveKeys[0x1E], 0);
  EXPECT_EQ(input::Keys[0x1E], 0);
}

TEST_F(KeyTable, InstallationDropsWhatTheBiosHadAndTheProgramsKeysNeverReachIt) {
  Start();
  // Before the takeover: keys in the BIOS buffer, Shift and Alt held, Caps
  // Lock on.
  m->keyboard.Press(0x2A, false);
  m->keyboard.Press(0x38, false);
  m->keyboard.Press(0x3A, false);
  m->keyboard.Release(0x3A, false);
  m->keyboard.Press(0x1E, false);
  m->keyboard.Release(0x1E, false);
  m->AdvanceTo(100'000'000);
  // Just the key 1Eh leaves an entry in the buffer; Shift, Alt and Caps Lock change the flags
  // alone.
  ASSERT_EQ(machine::bios_keyboard::BufferCount(*m), 1);
  ASSERT_EQ(hw::keyboard::ShiftFlags(), hw::keyboard::kLeftShift | hw::keyboard::kAlt | hw::keyboard::kCapsLock);
  Install();
  EXPECT_EQ(machine::bios_keyboard::BufferCount(*m), 0);
  EXPECT_EQ(hw::keyboard::ShiftFlags(), hw::keyboard::kCapsLock) << "held bits cleared, the lock kept";
  // Keys held before start have no entry; their break clears nothing.
  EXPECT_EQ(input::LiveKeys[0x2A], 0);
  m->keyboard.Release(0x2A, false);
  m->keyboard.Press(0x1F, false);
  m->keyboard.Release(0x1F, false);
  ASSERT_FALSE(RunUntil(m->now_ns() + 100'000'000));
  EXPECT_EQ(input::LiveKeys[0x2A], 0);
  frame::RunCleanupChain();
  // The clean-up chain has to give interrupt 09h back to its power-on handler.
  EXPECT_EQ(m->vector(0x09), m->power_on_vector(0x09));
  EXPECT_EQ(machine::bios_keyboard::BufferCount(*m), 0) << "keys typed while the program ran";
}

class Actions : public InputTest {};

// UpdateActions works out the flags from the joystick and the old Keys, and only then copies
// LiveKeys into Keys. A joystick direction therefore shows after one call and a key after two. The
// function is called directly here, with no machine started, so each case resets the state by
// hand.
TEST_F(Actions, CombineTheJoystickWhenOnWithThePreviousSnapshotOfTheKeys) {
  struct Case {
    const char* what;
    uint8_t joystick_on;
    uint8_t joy_left, joy_button2;
    std::vector<uint8_t> held;  // make codes in LiveKeys
    uint8_t key_code_left;
    uint8_t left, right, fire2;
  };
  // The key code is not cut to seven bits: CBh is 4Bh with bit 7 set, yet holding 4Bh must not
  // trigger it. Code 0 stays quiet simply because entry 0 is not held.
  const std::vector<Case> cases = {
      {"nothing", 0, 0, 0, {}, 0x4B, 0, 0, 0},
      {"joystick off is ignored", 0, 1, 1, {}, 0x4B, 0, 0, 0},
      {"joystick on", 1, 1, 1, {}, 0x4B, 1, 0, 1},
      {"only 1 means on", 2, 1, 1, {}, 0x4B, 0, 0, 0},
      {"keys", 0, 0, 0, {0x4B, 0x38}, 0x4B, 1, 0, 1},
      {"key or joystick", 1, 0, 1, {0x4D}, 0x4B, 0, 1, 1},
      {"a key code of 128 or more never acts", 0, 0, 0, {0x4B}, 0xCB, 0, 0, 0},
      {"code 0 is a key like any other", 0, 0, 0, {}, 0x00, 0, 0, 0},
  };
  for (const auto& c : cases) {
    settings::ResetState();
    input::ResetState();
    settings::ConfigRecord.JoystickOn = c.joystick_on;
    settings::ConfigRecord.KeyCodeLeft = c.key_code_left;
    settings::ConfigRecord.KeyCodeRight = 0x4D;
    settings::ConfigRecord.KeyCodeFire2 = 0x38;
    input::JoyLeft = c.joy_left;
    input::JoyButton2 = c.joy_button2;
    for (uint8_t k : c.held) input::LiveKeys[k] = 1;
    input::UpdateActions();
    // The keys act one call late: the first call only takes the snapshot.
    EXPECT_EQ(input::ActionLeft, c.joystick_on == 1 ? c.joy_left : 0) << c.what;
    EXPECT_EQ(std::memcmp(input::Keys, input::LiveKeys, 256), 0) << c.what;
    input::UpdateActions();
    EXPECT_EQ(input::ActionLeft, c.left) << c.what;
    EXPECT_EQ(input::ActionRight, c.right) << c.what;
    EXPECT_EQ(input::ActionFire2, c.fire2) << c.what;
    EXPECT_EQ(input::ActionUp + input::ActionDown + input::ActionFire1, 0) << c.what;
  }
}

// A key pressed just after one tick reaches Keys at the next and the flags at the one after. The
// tick period is about 18.5 ms, so a key takes between one and two periods, up to about 37 ms, to
// act.
TEST_F(Actions, ChangeOnlyAtTickBoundaries) {
  Start();
  Install();
  const uint64_t tick = *m->pit.next_tick_ns();
  ASSERT_FALSE(RunUntil(tick + 1'000'000));
  m->keyboard.Press(0x4B, true);  // grey Left
  // Stopping 1 us before the tick shows that LiveKeys has changed while Keys still waits for the
  // timer.
  ASSERT_FALSE(RunUntil(TickAfter(tick, 1) - 1000));
  EXPECT_EQ(input::LiveKeys[0x4B], 1);
  EXPECT_EQ(input::Keys[0x4B], 0);
  ASSERT_FALSE(RunUntil(TickAfter(tick, 1) + 1'000'000));
  EXPECT_EQ(input::Keys[0x4B], 1);
  EXPECT_EQ(input::ActionLeft, 0) << "the flags lag Keys by one tick";
  ASSERT_FALSE(RunUntil(TickAfter(tick, 2) + 1'000'000));
  EXPECT_EQ(input::ActionLeft, 1);
}

// Alt+Q from inside the keyboard interrupt: the text, exit code 255 and
// everything the set-ups changed put back.
class EmergencyExit : public InputTest {};

TEST_F(EmergencyExit, EndsWhenTheSecondKeyGoesDownInEitherOrderWithEitherAlt) {
  struct Press {
    uint8_t make;
    bool extended;
    bool release;
  };
  struct Case {
    const char* what;
    std::vector<Press> presses;  // 100 ms apart
    bool exits;
  };
  const std::vector<Case> cases = {
      {"Alt then Q", {{0x38, false, false}, {0x10, false, false}}, true},
      {"Q then Alt", {{0x10, false, false}, {0x38, false, false}}, true},
      {"right Alt then Q", {{0x38, true, false}, {0x10, false, false}}, true},
      {"Alt released before Q", {{0x38, false, false}, {0x38, false, true}, {0x10, false, false}}, false},
      {"Ctrl and Q", {{0x1D, false, false}, {0x10, false, false}}, false},
  };
  for (const auto& c : cases) {
    Start();
    Install();
    // Starting from a graphics mode makes the return to text mode 3 visible.
    hw::SetVideoMode(0x13);
    const uint64_t t0 = m->now_ns() + 100'000'000;
    for (size_t i = 0; i < c.presses.size(); ++i) {
      Press p = c.presses[i];
      // The presses are scheduled so that they happen while RunUntil advances the clock, where the
      // program's end can be caught. The press is captured by value because the callback runs
      // after this loop has moved on.
      m->scheduler.Schedule(t0 + i * 100'000'000, "key", [this, p] {
        if (p.release)
          m->keyboard.Release(p.make, p.extended);
        else
          m->keyboard.Press(p.make, p.extended);
      });
    }
    const uint64_t last = t0 + (c.presses.size() - 1) * 100'000'000;
    auto code = RunUntil(last + 400'000'000);  // before any typematic repeat
    if (!c.exits) {
      EXPECT_FALSE(code) << c.what;
      EXPECT_EQ(m->video.mode(), 0x13) << c.what;
      // RunUntil runs the chain only when the program ends, so a case that doesn't exit has to run
      // it here.
      frame::RunCleanupChain();
      continue;
    }
    ASSERT_TRUE(code) << c.what;
    EXPECT_EQ(*code, 255) << c.what;
    // The lower bound shows that the first key alone doesn't end the program, the upper one that
    // the exit waits for neither a release nor a later tick.
    EXPECT_GE(m->now_ns(), last) << c.what;
    EXPECT_LT(m->now_ns(), last + 5'000'000) << c.what << ": at the second key's make";
    EXPECT_EQ(m->video.mode(), 3) << c.what;
    const std::string text = "Emergency exit by users request.";
    std::string row0;
    for (int col = 0; col < 80; ++col) row0.push_back(char(m->video.TextChar(0, col)));
    EXPECT_EQ(row0.substr(0, text.size()), text) << c.what;
    // Beyond the message the row has to be blank, so nothing of the earlier screen may remain
    // there.
    EXPECT_EQ(row0.find_first_not_of(' ', text.size()), std::string::npos) << c.what;
    EXPECT_EQ(m->video.TextAttribute(0, 0), 0x0F) << c.what;
    EXPECT_EQ(m->video.cursor_row(), 1) << c.what << ": the line break";
    EXPECT_EQ(m->video.cursor_column(), 0) << c.what;
    EXPECT_EQ(m->EndCheck(), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace

// The headless host's input script: what it accepts, what it refuses before
// the run, and its events arriving at their virtual times.
#include <string>
#include <vector>

#include "hardware/ports.h"
#include "host/input_script.h"
#include "input_fixture.h"

namespace {

using host::ParseInputScript;
using host::ScriptEvent;
using Kind = ScriptEvent::Kind;

// Follows an input script from text to effect. ParseInputScript turns the text into events stamped
// in nanoseconds, or into one error with a line number; LoadInputScript does the same from a file
// and also checks that joystick events have a stick. The later tests hand the events to
// ScheduleInputScript and move virtual time on with RunUntil, looking at the input variables just
// before and after an event is due. They call Start first, because scheduling needs the machine,
// then Schedule, Install and RunUntil.
constexpr uint64_t kSecond = 1'000'000'000;

TEST(InputScript, EventsGetTheTimesTheWaitsTapsAndHoldsAddUp) {
  auto parsed = ParseInputScript(
      "# a comment line\n"
      "\n"
      "wait 1.5\n"
      "press LAlt   # held\n"
      "tap q\r\n"
      "hold 0xE048 0.25\n"
      "wait .000000001\n"
      "joy -1 0.125\n"
      "button 2 DOWN\n"
      "mouse 319 199\n"
      "shot out/menu.raw\n"
      "release lalt\n");
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  struct Expect {
    uint64_t at;
    Kind kind;
    int line;
  };
  // The first wait puts the clock at 1.5 s. The tap moves it 50 ms on and the hold another 250 ms,
  // which makes t + 300 ms; the shortest wait adds 1 ns. The commands after that take no time and
  // share one stamp.
  const uint64_t t = kSecond * 3 / 2;
  const std::vector<Expect> expected = {
      {t, Kind::Press, 4},
      {t, Kind::Press, 5},
      {t + kSecond / 20, Kind::Release, 5},
      {t + kSecond / 20, Kind::Press, 6},
      {t + kSecond * 3 / 10, Kind::Release, 6},
      {t + kSecond * 3 / 10 + 1, Kind::Joy, 8},
      {t + kSecond * 3 / 10 + 1, Kind::Button, 9},
      {t + kSecond * 3 / 10 + 1, Kind::Mouse, 10},
      {t + kSecond * 3 / 10 + 1, Kind::Shot, 11},
      {t + kSecond * 3 / 10 + 1, Kind::Release, 12},
  };
  ASSERT_EQ(parsed.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(parsed.events[i].at_ns, expected[i].at) << i;
    EXPECT_EQ(parsed.events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(parsed.events[i].line, expected[i].line) << i;
  }
  // A key is its make code plus a flag for the 0xE0 prefix, so 0xE048 becomes 0x48 with the flag
  // set. Index 1 is the press half of the tap and index 3 that of the hold.
  EXPECT_EQ(parsed.events[0].key, (host::ScriptKey{0x38, false}));
  EXPECT_EQ(parsed.events[1].key, (host::ScriptKey{0x10, false}));
  EXPECT_EQ(parsed.events[3].key, (host::ScriptKey{0x48, true}));
  // Stick positions are kept in thousandths: -1 becomes -1000 and 0.125 becomes 125.
  EXPECT_EQ(parsed.events[5].x, -1000);
  EXPECT_EQ(parsed.events[5].y, 125);
  EXPECT_EQ(parsed.events[6].button, 2);
  EXPECT_TRUE(parsed.events[6].down);
  EXPECT_EQ(parsed.events[8].file, "out/menu.raw");
}

TEST(InputScript, MouseButtonsAndTheSticksPlugAreEventsOfTheirOwn) {
  auto parsed = ParseInputScript(
      "click 2\n"
      "MOUSE Button 1 Down\n"
      "mouse button 1 up\n"
      "joy unplugged\n"
      "wait 1\n"
      "joy PLUGGED\n");
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  struct Expect {
    uint64_t at;
    Kind kind;
    int button;
    // For a JoyPlug event this says whether the stick is plugged in.
    bool down;
  };
  // A click is a press and a release 50 ms apart, and it moves the clock on as a tap does, so the
  // lines after it start at 50 ms.
  const std::vector<Expect> expected = {
      {0, Kind::MouseButton, 2, true},
      {kSecond / 20, Kind::MouseButton, 2, false},
      {kSecond / 20, Kind::MouseButton, 1, true},
      {kSecond / 20, Kind::MouseButton, 1, false},
      {kSecond / 20, Kind::JoyPlug, 0, false},
      {kSecond / 20 + kSecond, Kind::JoyPlug, 0, true},
  };
  ASSERT_EQ(parsed.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(parsed.events[i].at_ns, expected[i].at) << i;
    EXPECT_EQ(parsed.events[i].kind, expected[i].kind) << i;
    // Plug events have no button, so the table's 0 for them is not compared.
    if (expected[i].kind == Kind::MouseButton) {
      EXPECT_EQ(parsed.events[i].button, expected[i].button) << i;
    }
    EXPECT_EQ(parsed.events[i].down, expected[i].down) << i;
  }
}

TEST(InputScript, KeyNamesAreTheirSetOneMakeCodes) {
  struct Case {
    const char* name;
    uint8_t make;
    bool extended;
  };
  // Names match in either letter case. Up and KP8 share make code 0x48, and Enter and KPEnter
  // share 0x1C; only the prefix flag tells them apart.
  for (Case c : {Case{"Esc", 0x01, false}, Case{"1", 0x02, false}, Case{"0", 0x0B, false}, Case{"A", 0x1E, false},
                 Case{"z", 0x2C, false}, Case{"F10", 0x44, false}, Case{"F11", 0x57, false},
                 Case{"Enter", 0x1C, false}, Case{"KPEnter", 0x1C, true}, Case{"RCtrl", 0x1D, true},
                 Case{"RAlt", 0x38, true}, Case{"Up", 0x48, true}, Case{"KP8", 0x48, false},
                 Case{"PageDown", 0x51, true}, Case{"Delete", 0x53, true}, Case{"0x7f", 0x7F, false},
                 Case{"0xE01d", 0x1D, true}}) {
    auto key = host::KeyByName(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(*key, (host::ScriptKey{c.make, c.extended})) << c.name;
  }
  // A make code given in hex must lie from 0x01 to 0x7F, because in set one the top bit marks a
  // key's release. With a prefix, a code has to follow the 0xE0.
  for (const char* bad : {"", "Shift", "F13", "KP10", "0x", "0x00", "0x80", "0xFF", "0xE0", "0x1C2", "AA"})
    EXPECT_FALSE(host::KeyByName(bad)) << bad;
}

TEST(InputScript, TheFirstBadLineIsRefusedWithItsNumberAndNoEvents) {
  struct Case {
    const char* text;
    int line;
    // Only a part of the message, looked for anywhere in it.
    const char* says;
  };
  const std::vector<Case> cases = {
      {"wait 1\nfly 2\n", 2, "unknown command 'fly'"},
      {"press Q\npress Shift\n", 2, "unknown key 'Shift'"},
      {"wait -1\n", 1, "bad number"},
      {"wait 1e3\n", 1, "bad number"},
      {"wait .\n", 1, "bad number"},
      {"wait 1.2.3\n", 1, "bad number"},
      {"wait 0.0000000001\n", 1, "bad number"},
      {"wait\n", 1, "wait takes one number"},
      {"wait 1 2\n", 1, "wait takes one number"},
      {"hold A\n", 1, "hold takes a key and a number"},
      {"hold A x\n", 1, "bad number"},
      {"joy 1.001 0\n", 1, "bad joystick position '1.001'"},
      {"joy 0 -2\n", 1, "bad joystick position '-2'"},
      {"joy 0.5\n", 1, "joy takes two positions"},
      {"button 3 down\n", 1, "bad button '3'"},
      {"button 1 pressed\n", 1, "bad button state"},
      {"mouse 320 0\n", 1, "bad pixel column '320'"},
      {"mouse 0 -1\n", 1, "bad pixel row '-1'"},
      {"mouse button 3 down\n", 1, "bad mouse button '3'"},
      {"mouse button 1 pressed\n", 1, "bad button state 'pressed'"},
      {"mouse button 1\n", 1, "mouse button takes 1 or 2 and down or up"},
      {"mouse 1\n", 1, "mouse takes a pixel column and row"},
      {"click 0\n", 1, "bad mouse button '0'"},
      {"click\n", 1, "click takes a mouse button"},
      {"joy sideways\n", 1, "plugged or unplugged"},
      {"shot screen.bmp\n", 1, ".png or .raw"},
      {"\n\n# fine\nwait 99999999\nwait 99999999\n", 5, "past 100000000 seconds"},
      {"tap A\nwait 1\nrelease A\npress 0x80\n", 4, "unknown key '0x80'"},
      {"bytes\n", 1, "bytes takes 1 to 8 bytes"},
      {"bytes 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8 0x9\n", 1, "bytes takes 1 to 8 bytes"},
      {"bytes 0x100\n", 1, "bad byte '0x100'"},
      {"bytes 48\n", 1, "bad byte '48'"},
      {"bytes 0x\n", 1, "bad byte '0x'"},
      {"repeat\n", 1, "repeat takes on or off"},
      {"repeat maybe\n", 1, "repeat takes on or off"},
      {"close now\n", 1, "close takes nothing"},
  };
  for (const auto& c : cases) {
    auto parsed = ParseInputScript(c.text);
    ASSERT_TRUE(parsed.error) << c.text;
    EXPECT_EQ(parsed.error->line, c.line) << c.text;
    EXPECT_NE(parsed.error->message.find(c.says), std::string::npos) << c.text << " -> " << parsed.error->message;
    EXPECT_TRUE(parsed.events.empty());
  }
}

TEST(InputScript, WordsInMessagesAreEscapedAsTheTextScreenIs) {
  // Every place a refused word is quoted, with ESC, BEL and a byte from 80h
  // in it: the message must hold none of them raw, or a script could drive
  // the terminal it is run from.
  const std::string bad = "\x1B]0;x\x07\xE9";
  // Each byte outside printable ASCII turns into a backslash, an x and two hex digits; the
  // printable ones between them stay as they are.
  const std::string escaped = "\\x1B]0;x\\x07\\xE9";
  // The bad word has no blank and no '#', so the parser takes it as a single word wherever it
  // stands.
  for (const std::string& line :
       {bad, "press " + bad, "tap " + bad, "hold " + bad + " 1", "hold A " + bad, "wait " + bad, "joy " + bad + " 0",
        "joy 0 " + bad, "button " + bad + " up", "button 1 " + bad, "mouse button " + bad + " up",
        "mouse button 1 " + bad, "click " + bad, "mouse " + bad + " 0", "mouse 0 " + bad, "shot " + bad + ".bmp"}) {
    auto parsed = ParseInputScript(line + "\n");
    ASSERT_TRUE(parsed.error) << line;
    const std::string& message = parsed.error->message;
    // The closing quote is left out of the search because the shot line has .bmp after the bad
    // word.
    EXPECT_NE(message.find("'" + escaped), std::string::npos) << message;
    for (char c : message)
      ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) << message;
  }
}

TEST(InputScript, EventsAreBoundedNotOnlyTheBytes) {
  // 16 MB of "tap a" lines are 5.6 million events and took 1.5 GB in the
  // run; a script may hold kMaxScriptEvents, and the line past it is refused.
  const size_t taps = host::kMaxScriptEvents / 2;
  std::string text;
  for (size_t i = 0; i < taps; ++i) text += "tap a\n";
  // A wait makes no event and is still accepted when the script is full.
  auto parsed = ParseInputScript(text + "wait 1\n");
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  EXPECT_EQ(parsed.events.size(), host::kMaxScriptEvents);
  for (const char* more : {"shot a.png\n", "wait 1\nclick 1\n"}) {
    parsed = ParseInputScript(text + more);
    ASSERT_TRUE(parsed.error) << more;
    // The shot is on the line right after the taps. In the other text the wait comes first and is
    // allowed, so the click one line further down is refused.
    EXPECT_EQ(parsed.error->line, int(taps) + (more[0] == 'w' ? 2 : 1)) << more;
    EXPECT_EQ(parsed.error->message, "the script holds more than 1000000 events");
    EXPECT_TRUE(parsed.events.empty());
  }
}

TEST(InputScript, JoystickEventsNeedAStick) {
  test::ScratchDir dir;
  dir.Write("s.txt", std::string("wait 1\nbutton 1 down\n"));
  std::vector<ScriptEvent> events;
  // The false says that the machine has no joystick. The result is an error text or nothing, so an
  // empty result means the script was loaded.
  auto error = host::LoadInputScript((dir / "s.txt").string(), false, events);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("s.txt:2: joystick events need --joystick"), std::string::npos) << *error;
  EXPECT_FALSE(host::LoadInputScript((dir / "s.txt").string(), true, events));
  // The wait only moves the clock, which leaves the button press as the one event.
  EXPECT_EQ(events.size(), 1u);
  EXPECT_TRUE(host::LoadInputScript((dir / "missing.txt").string(), true, events));
  // A stick the script plugs in first will do; one pulled out keeps its
  // events (they set the stick that is no longer read).
  dir.Write("plug.txt", std::string("joy plugged\nbutton 1 down\njoy unplugged\njoy 1 1\n"));
  EXPECT_FALSE(host::LoadInputScript((dir / "plug.txt").string(), false, events));
  dir.Write("late.txt", std::string("joy 1 1\njoy plugged\n"));
  error = host::LoadInputScript((dir / "late.txt").string(), false, events);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("late.txt:1: joystick events need --joystick or an earlier 'joy plugged'"), std::string::npos)
      << *error;
}

// The events on a running machine with the input module installed.
class ScriptedInput : public test::InputTest {
 protected:
  // Start must have run, since the events go to the machine in m. The vector behind shots must
  // outlive the run, because the callback keeps the pointer; without one, the names are dropped.
  void Schedule(const std::string& text, std::vector<std::string>* shots = nullptr) {
    auto parsed = ParseInputScript(text);
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    host::ScheduleInputScript(*m, parsed.events, [shots](const std::string& file) {
      if (shots) shots->push_back(file);
    });
  }
};

TEST_F(ScriptedInput, JoyAndButtonEventsSetTheirActionsAtTheNextTick) {
  machine::Options o;
  o.joystick = true;
  Start(o);
  Schedule("wait 1\njoy 1 0\nbutton 2 down\nwait 1\njoy 0 -1\nbutton 2 up\nbutton 1 down\n");
  Install();
  // Stops 1 ms short of the first events, so the actions must still be clear.
  ASSERT_FALSE(RunUntil(kSecond - 1'000'000));
  EXPECT_EQ(input::ActionRight + input::ActionFire2, 0);
  ASSERT_FALSE(RunUntil(kSecond + 19'000'000));  // one tick period later
  EXPECT_EQ(input::ActionRight, 1);
  EXPECT_EQ(input::ActionFire2, 1);
  EXPECT_EQ(input::ActionUp, 0);
  ASSERT_FALSE(RunUntil(2 * kSecond + 19'000'000));
  // The second joy line puts x back to 0, which lets go of right, and a negative y means up.
  EXPECT_EQ(input::ActionRight, 0);
  EXPECT_EQ(input::ActionUp, 1);
  EXPECT_EQ(input::ActionFire2, 0);
  EXPECT_EQ(input::ActionFire1, 1);
}

TEST_F(ScriptedInput, AStickPulledOutReadsAsNothingAttachedAndTheProgramSeesNoDirection) {
  machine::Options o;
  o.joystick = true;
  Start(o);
  Schedule("wait 1\njoy unplugged\nwait 1\njoy plugged\n");
  Install();
  // With the joystick turned off in the settings, the actions would stay 0 whatever the stick did,
  // and the checks below would prove nothing.
  ASSERT_EQ(settings::ConfigRecord.JoystickOn, 1);
  ASSERT_FALSE(RunUntil(kSecond - 1'000'000));
  EXPECT_EQ(input::ActionRight + input::ActionDown, 0);
  // 40 ms is long enough for two timer ticks at 54 Hz, so the stick has been read since it was
  // pulled out.
  ASSERT_FALSE(RunUntil(kSecond + 40'000'000));
  EXPECT_FALSE(m->game_port.attached());
  EXPECT_EQ(hw::In(0x201), 0xFF);
  // Every axis bit stays set: the read runs to its limit on both axes,
  // which is no stick, not right and down held.
  EXPECT_EQ(input::JoyX, input::kJoystickMaxCount);
  EXPECT_EQ(input::JoyY, input::kJoystickMaxCount);
  EXPECT_EQ(input::ActionRight + input::ActionDown + input::ActionLeft + input::ActionUp, 0);
  // A button bit reads 1 while the button is up, so 0xFF from the port also means that no button
  // is pressed.
  EXPECT_EQ(input::ActionFire1 + input::ActionFire2, 0);
  ASSERT_FALSE(RunUntil(2 * kSecond + 40'000'000));
  EXPECT_TRUE(m->game_port.attached());
  EXPECT_EQ(input::ActionRight + input::ActionDown + input::ActionLeft + input::ActionUp, 0) << "centred again";
}

TEST_F(ScriptedInput, ClicksGoThroughTheDriverAndChangeNoInputState) {
  Start();
  Schedule("wait 1\nmouse 100 50\nclick 1\nmouse button 2 down\n");
  Install();
  ASSERT_FALSE(RunUntil(kSecond + 1'000'000));
  // The buttons form a bit mask. Just after 1 s button 1 is down, giving 1; at 1.05 s it is
  // released and button 2 goes down, giving 2.
  EXPECT_EQ(m->mouse.buttons(), 1);
  ASSERT_FALSE(RunUntil(2 * kSecond));
  EXPECT_EQ(m->mouse.buttons(), 2);
  // A move, a press and a release, a press: each one call of the layer's
  // handler, which keeps the position only.
  EXPECT_EQ(m->mouse.handler_calls(), 4);
  EXPECT_EQ(input::MouseX, 100);
  EXPECT_EQ(input::MouseY, 50);
  EXPECT_EQ(input::ActionFire1 + input::ActionFire2, 0);
}

TEST_F(ScriptedInput, HoldGivesTypematicMakesAndTapNone) {
  Start();
  Schedule("wait 1\ntap A\nwait 1\nhold 0xE04B 1.2\n");
  Install();
  ASSERT_FALSE(RunUntil(kSecond + 30'000'000));
  // LiveKeys counts the makes received since the key went down and returns to 0 on release. The
  // tap ends after 50 ms, before the first repeat is due.
  EXPECT_EQ(input::LiveKeys[0x1E], 1);
  ASSERT_FALSE(RunUntil(kSecond + 60'000'000));
  EXPECT_EQ(input::LiveKeys[0x1E], 0);
  // Held 1.2 s from 2.05 s: the make, then repeats at 0.5 s and every
  // 91.74 ms up to 1.2 s: 1 + 8 makes.
  ASSERT_FALSE(RunUntil(2 * kSecond + 50'000'000 + 1'190'000'000));
  // The index is the make code without its 0xE0 prefix. The check comes 10 ms before the release,
  // which would clear the count.
  EXPECT_EQ(input::LiveKeys[0x4B], 9);
  ASSERT_FALSE(RunUntil(4 * kSecond));
  EXPECT_EQ(input::LiveKeys[0x4B], 0);
}

TEST_F(ScriptedInput, RepeatOffLeavesAHeldKeyToTheScriptsOwnBytes) {
  // As the window sends them: the keyboard's typematic off, the repeats as
  // raw make codes on the line.
  Start();
  Schedule("repeat OFF\nwait 1\npress A\nwait 1.2\nbytes 0x1E\nbytes 0xe0 0x4B\nwait 0.1\nrepeat on\nrelease A\n"
           "hold B 0.6\n");
  Install();
  ASSERT_FALSE(RunUntil(2 * kSecond + 250'000'000));
  // One make of its own in 1.2 s, one sent, none from the keyboard.
  EXPECT_EQ(input::LiveKeys[0x1E], 2);
  EXPECT_EQ(input::LiveKeys[0x4B], 1);
  // On again: B held 0.6 s from 2.3 s repeats once, at 2.8 s.
  ASSERT_FALSE(RunUntil(2 * kSecond + 850'000'000));
  // The release clears the whole count, including the make that was sent as a raw byte.
  EXPECT_EQ(input::LiveKeys[0x1E], 0);
  EXPECT_EQ(input::LiveKeys[0x30], 2);
}

TEST_F(ScriptedInput, CloseEndsTheProgramAsTheWindowsCloseBoxDoes) {
  Start();
  Schedule("wait 1\nclose\nwait 1\nclose\n");
  Install();
  // RunUntil returns nothing while the program goes on and its exit code once it ends, so 1 ns
  // before the close there is no result yet.
  EXPECT_FALSE(RunUntil(kSecond - 1));
  EXPECT_EQ(RunUntil(kSecond + 1), std::optional<int>(255));
  // Once: a second close in the clean-up's time does nothing.
  EXPECT_FALSE(RunUntil(3 * kSecond));
}

TEST_F(ScriptedInput, MouseAndShotEventsHappenAtTheirTimes) {
  Start();
  std::vector<std::string> shots;
  Schedule("wait 0.5\nmouse 10 20\nshot a.png\nwait 0.5\nmouse 300 199\nshot b.raw\n", &shots);
  Install();
  ASSERT_FALSE(RunUntil(kSecond / 2 + 1'000'000));
  EXPECT_EQ(input::MouseX, 10);
  EXPECT_EQ(input::MouseY, 20);
  // The callback only records names, and b.raw must not be among them before its own time at 1 s.
  EXPECT_EQ(shots, std::vector<std::string>{"a.png"});
  ASSERT_FALSE(RunUntil(kSecond + 1'000'000));
  EXPECT_EQ(input::MouseX, 300);
  EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "b.raw"}));
}

}  // namespace

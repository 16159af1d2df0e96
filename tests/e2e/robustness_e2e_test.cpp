// Every way out that is not a menu choice: the emergency exit in each
// screen, too little memory, files that cannot be written; and the menu
// with a joystick and a mouse attached.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "e2e/scenario.h"
#include "support/dataset.h"

namespace {

// The menu, then every screen in turn, each closed with a key of its own
// that is no menu key (Esc where Alt would choose a saved game), then item 0.
void VisitEveryScreen(test::Scenario& s) {
  for (int i = 0; i < 5; ++i) s.Tap("Down");
  s.Tap("Enter").Tap("Esc");  // adverts
  for (int i = 0; i < 4; ++i) s.Tap("Up");
  s.Tap("Enter").Tap("Esc");  // saved games
  s.Tap("Down").Tap("Down").Tap("Enter").Tap("LAlt");  // high scores
  s.Tap("Down").Tap("Enter").Tap("LAlt");  // help
  for (int i = 0; i < 4; ++i) s.Tap("Up");
  s.Tap("Enter");
}

bool Crashed(const std::string& err) {
  return err.find("AddressSanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

TEST(RobustnessE2e, EveryHeapSizeEndsWithAResultOrAMemoryStopNeverACrash) {
  // Fine steps where the start-up's and the screens' loads stop fitting,
  // coarse ones elsewhere.
  std::vector<int> sizes;
  for (int kb = 1; kb <= 576; kb += kb < 40 ? 8 : kb < 140 ? 2 : 48) sizes.push_back(kb);
  sizes.push_back(576);
  for (int kb : sizes) {
    SCOPED_TRACE("--heap-kb " + std::to_string(kb));
    test::Scenario s;
    s.WaitForMenu();
    VisitEveryScreen(s);
    test::RunOptions options = test::WithoutTrace();
    options.host = {"--heap-kb", std::to_string(kb)};
    auto run = s.Run(options);
    EXPECT_FALSE(Crashed(run.err)) << run.err;
    switch (run.exit_code) {
      case 0:  // the whole visit
        break;
      case 203:
        EXPECT_NE(run.err.find("Runtime error 203: heap overflow."), std::string::npos) << run.err;
        break;
      case 255:  // the glyphs' or the frames' memory stop
        EXPECT_NE(run.out.find("error allocating memory"), std::string::npos) << run.out;
        break;
      default:
        ADD_FAILURE() << "exit code " << run.exit_code << "\n" << run.out << run.err;
    }
    if (kb == 1 || kb == 576) {
      EXPECT_EQ(run.exit_code, kb == 1 ? 203 : 0);
    }
  }
}

TEST(RobustnessE2e, AltQInEveryScreenEndsWith255AndTheMessage) {
  struct Case {
    const char* screen;
    int downs;  // the menu item
  } cases[] = {{"menu", 0}, {"saved games", 1}, {"high scores", 3}, {"help", 4}, {"adverts", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    test::Scenario s;
    s.WaitForMenu();
    for (int i = 0; i < c.downs; ++i) s.Tap("Down");
    if (c.downs) s.Tap("Enter");
    // Q with Alt held, before the next tick could pass Alt on as a fire key.
    s.Press("LAlt").Press("Q");
    auto options = test::WithoutTrace();
    if (c.downs == 0) options.end_picture = "emergency-exit";
    auto run = s.Run(options);
    EXPECT_EQ(run.exit_code, 255) << run.err;
    EXPECT_NE(run.out.find("Emergency exit by users request."), std::string::npos) << run.out;
  }
}

TEST(RobustnessE2e, WriteProtectedSettingsFilesStayAsTheyWereAndTheExitCodeIs1) {
  test::Scenario s;
  formats::SlotRecord slot{};
  slot.NameLength = 4;
  std::memcpy(slot.Name, "SAVE", 4);
  slot.Settings.SoundDevice = 3;
  slot.Settings.ProgressMajor = 2;
  s.WriteSlot(1, slot);
  auto config = s.ReadFile("VORNE.CFG");
  auto scores = s.ReadFile("VORNE.TOP");
  for (const char* name : {"VORNE.CFG", "VORNE.TOP"}) ASSERT_EQ(::chmod((s.dir() / name).c_str(), 0444), 0);
  s.WaitForMenu().Tap("Down").Tap("Enter").Tap("Enter");
  auto run = s.Run(test::WithoutTrace());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(s.ReadFile("VORNE.CFG"), config);
  EXPECT_EQ(s.ReadFile("VORNE.TOP"), scores);
  EXPECT_FALSE(s.dir().Exists("VORNE.CF$"));
  EXPECT_FALSE(s.dir().Exists("VORNE.TO$"));
}

TEST(RobustnessE2e, InADirectoryWithoutWritePermissionWritableSettingsFilesAreWrittenInPlace) {
  // The directory is the tests' own and the program runs as another user,
  // or, without root, the directory itself is made read-only. The files the
  // program writes are that user's: the settings, the score table and the
  // entry reader's temporary file, which cannot be made anew there.
  const bool root = ::geteuid() == 0;
  test::Scenario s;
  formats::SlotRecord slot = test::SavedGame("SAVE", 2, 7);
  slot.Settings.SoundDevice = 3;
  s.WriteSlot(1, slot);
  auto scores = s.ReadFile("VORNE.TOP");
  s.WriteFile("VORNE.$$$", {});
  s.WaitForMenu().Tap("Down").Tap("Enter").Tap("Enter");
  test::RunOptions options = test::WithoutTrace();
  options.unprivileged = true;
  options.unprivileged_files = {"VORNE.CFG", "VORNE.TOP", "VORNE.$$$"};
  if (!root) {
    ASSERT_EQ(::chmod(s.dir().path().c_str(), 0555), 0);
  }
  auto run = s.Run(options);
  ::chmod(s.dir().path().c_str(), 0755);
  ASSERT_EQ(run.exit_code, 1) << run.out << run.err;
  const auto* settings = reinterpret_cast<const uint8_t*>(&slot.Settings);
  EXPECT_EQ(s.ReadFile("VORNE.CFG"), std::vector<uint8_t>(settings, settings + sizeof slot.Settings));
  EXPECT_EQ(s.ReadFile("VORNE.TOP"), scores);
  EXPECT_FALSE(s.dir().Exists("VORNE.CF$"));
  EXPECT_FALSE(s.dir().Exists("VORNE.TO$"));
}

TEST(RobustnessE2e, AReadOnlyDirectoryOfReadOnlyFilesStopsTheStartUpWith255) {
  test::Scenario s;
  for (const auto& file : std::filesystem::directory_iterator(s.dir().path()))
    ASSERT_EQ(::chmod(file.path().c_str(), 0444), 0);
  ASSERT_EQ(::chmod(s.dir().path().c_str(), 0555), 0);
  auto options = test::WithoutTrace();
  options.end_picture = "aborted";
  auto run = s.Run(options);
  EXPECT_EQ(run.exit_code, 255) << run.err;
  EXPECT_NE(run.out.find("VORNE.$$$ cannot be created"), std::string::npos) << run.out;
}

TEST(RobustnessE2e, AJoystickAndAMouseDriveNothingButTheActions) {
  test::Scenario s;
  s.WaitForMenu();
  // The mouse moves about; only the stick's directions and buttons count.
  s.Line("mouse 10 10").Line("mouse 300 180");
  for (int i = 0; i < 2; ++i) s.Line("joy 0 1").Wait(0.1).Line("joy 0 0").Wait(0.2);
  s.Shot("item2");
  s.Line("joy 0 -1").Wait(0.1).Line("joy 0 0").Wait(0.2).Shot("item1");
  s.Line("joy 0 1").Wait(0.1).Line("joy 0 0").Wait(0.2);
  s.Line("button 1 down").Wait(0.1).Line("button 1 up");
  test::RunOptions options = test::WithoutTrace();
  options.host = {"--joystick"};
  auto run = s.Run(options);
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_EQ(test::HighlightedItem(run.ShotNamed("item2")), 2);
  EXPECT_EQ(test::HighlightedItem(run.ShotNamed("item1")), 1);
}

TEST(RobustnessE2e, AStickPulledOutLeavesTheKeysAndTheIdleExitWorkingAndPutBackDrivesTheMenuAgain) {
  {
    test::Scenario s;
    // Held down (the bar moves to item 1), then pulled out.
    s.WaitForMenu().Line("joy 1 1").Wait(0.2).Line("joy unplugged").Wait(0.5);
    s.Tap("Down").Tap("Down").Shot("item3");
    s.Line("joy plugged").Line("joy 0 0").Wait(0.5);
    s.Line("joy 0 -1").Wait(0.1).Line("joy 0 0").Wait(0.2).Shot("item2");
    s.Tap("Enter");
    test::RunOptions options = test::WithoutTrace();
    options.host = {"--joystick"};
    options.max_seconds = 60;
    auto run = s.Run(options);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_EQ(test::HighlightedItem(run.ShotNamed("item3")), 3);
    EXPECT_EQ(test::HighlightedItem(run.ShotNamed("item2")), 2);
  }
  // Left alone without its stick, the menu still times out.
  test::Scenario s;
  s.WaitForMenu().Line("joy unplugged");
  test::RunOptions options = test::WithoutTrace();
  options.host = {"--joystick"};
  auto run = s.Run(options);
  EXPECT_EQ(run.exit_code, 100) << run.err;
}

TEST(RobustnessE2e, LinksOfTheNamesTheProgramWritesAreReplacedAndTheSavedGameResumes) {
  // A link left as VORNE.$$$ (by a killed run, or planted) or standing as
  // VORNE.CFG: the start goes on, the slot's settings reach VORNE.CFG, and
  // the file each link leads to keeps its bytes.
  struct Case {
    const char* what;
    const char* name;
    bool symbolic;
  } cases[] = {
      {"a symbolic link as VORNE.$$$", "VORNE.$$$", true},
      {"a hard link as VORNE.$$$", "VORNE.$$$", false},
      {"a symbolic link as VORNE.CFG", "VORNE.CFG", true},
  };
  for (const auto& c : cases) {
    test::Scenario s;
    const formats::SlotRecord slot = test::SavedGame("SAVE", 3, 9);
    s.WriteSlot(1, slot);
    test::ScratchDir outside;
    outside.Write("TARGET", s.ReadFile("VORNE.CFG"));
    const auto precious = outside.Read("TARGET");
    std::filesystem::remove(s.dir() / c.name);
    if (c.symbolic)
      std::filesystem::create_symlink(outside / "TARGET", s.dir() / c.name);
    else
      std::filesystem::create_hard_link(outside / "TARGET", s.dir() / c.name);
    s.WaitForMenu().Tap("Down").Tap("Enter").Tap("Enter");
    auto run = s.Run(test::WithoutTrace());
    EXPECT_EQ(run.exit_code, 1) << c.what << run.out << run.err;
    const auto* settings = reinterpret_cast<const uint8_t*>(&slot.Settings);
    EXPECT_EQ(s.ReadFile("VORNE.CFG"), std::vector<uint8_t>(settings, settings + sizeof slot.Settings)) << c.what;
    EXPECT_EQ(outside.Read("TARGET"), precious) << c.what;
  }
}

}  // namespace

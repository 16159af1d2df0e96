#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>

#include "settings/settings.h"
#include "support/support.h"

namespace {

using settings::ConfigRecord;
using settings::ScoreTable;

std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), first);
  return v;
}

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    m = test::FreshMachine(dir.path());
    settings::ResetState();
  }
  test::ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
};

TEST_F(Settings, FieldsLieAtTheirOffsets) {
  EXPECT_EQ(offsetof(settings::SettingsRecord, SbPort), 6u);
  EXPECT_EQ(offsetof(settings::SettingsRecord, VideoCard), 9u);
  EXPECT_EQ(offsetof(settings::SettingsRecord, ProgressMajor), 19u);
  EXPECT_EQ(offsetof(settings::SettingsRecord, KeyCodeLeft), 42u);
  EXPECT_EQ(offsetof(settings::SettingsRecord, SlowPalette), 49u);
  EXPECT_EQ(offsetof(settings::ScoreEntry, Score), 11u);
  EXPECT_EQ(offsetof(settings::ScoreEntry, NameCheck), 16u);
  dir.Write("VORNE.CFG", Bytes(53, 1));
  settings::ReadSettingsFiles();
  EXPECT_EQ(ConfigRecord.SbPort, 0x0807);  // little-endian
  EXPECT_EQ(ConfigRecord.KeyCodeFire2, 48);
}

TEST_F(Settings, ShortLongAndMissingFiles) {
  dir.Write("vorne.cfg", Bytes(10, 1));     // short: the rest stays zero
  dir.Write("VORNE.TOP", Bytes(130, 100));  // long: read only as far as the record
  settings::ReadSettingsFiles();
  const auto* cfg = reinterpret_cast<const uint8_t*>(&ConfigRecord);
  EXPECT_EQ(cfg[9], 10);
  EXPECT_EQ(cfg[10], 0);
  EXPECT_EQ(cfg[52], 0);
  const auto* top = reinterpret_cast<const uint8_t*>(&ScoreTable);
  EXPECT_EQ(top[99], 199);

  settings::ResetState();
  std::filesystem::remove(dir / "vorne.cfg");
  settings::ReadSettingsFiles();  // no settings file: the scores are still read
  EXPECT_EQ(ConfigRecord.SoundDevice, 0);
  EXPECT_EQ(top[0], 100);
}

TEST_F(Settings, AReadOnlyInstallIsRead) {
  dir.Write("VORNE.CFG", Bytes(53, 2));
  ::chmod((dir / "VORNE.CFG").c_str(), 0444);
  settings::ReadSettingsFiles();
  EXPECT_EQ(ConfigRecord.SoundDevice, 2);
}

TEST_F(Settings, WritingKeepsEveryByteAndLeavesNoTemporaryFile) {
  dir.Write("VORNE.CFG", Bytes(53, 50));
  dir.Write("VORNE.TOP", Bytes(120, 0));
  settings::ReadSettingsFiles();
  settings::WriteSettingsFiles();
  EXPECT_EQ(dir.Read("VORNE.CFG"), Bytes(53, 50));
  EXPECT_EQ(dir.Read("VORNE.TOP"), Bytes(100, 0));  // the extra bytes are lost, as before
  EXPECT_FALSE(dir.Exists("VORNE.CF$"));
  EXPECT_FALSE(dir.Exists("VORNE.TO$"));
}

TEST_F(Settings, AWriteThatFailsLeavesTheOldFileWhole) {
  dir.Write("VORNE.CFG", Bytes(53, 50));
  dir.Write("VORNE.TOP", Bytes(100, 0));
  settings::ReadSettingsFiles();
  ConfigRecord.SoundDevice = 99;

  // A write-protected settings file is not replaced; the score file still is.
  ::chmod((dir / "VORNE.CFG").c_str(), 0444);
  ScoreTable.Entries[0].NameLength = 7;
  settings::WriteSettingsFiles();
  EXPECT_EQ(dir.Read("VORNE.CFG"), Bytes(53, 50));
  EXPECT_EQ(dir.Read("VORNE.TOP")[0], 7);
  EXPECT_FALSE(dir.Exists("VORNE.CF$"));

  // A directory nothing can be created in: the writable score file is
  // written in place, the write-protected settings file still stays.
  ScoreTable.Entries[0].NameLength = 9;
  ::chmod(dir.path().c_str(), 0555);
  settings::WriteSettingsFiles();
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(dir.Read("VORNE.CFG"), Bytes(53, 50));
  EXPECT_EQ(dir.Read("VORNE.TOP")[0], 9);
}

TEST_F(Settings, WhereTheSideFileCannotBeCreatedTheFileItselfIsWritten) {
  struct Case {
    const char* what;
    std::function<void(const test::ScratchDir&)> block;  // stops the side files being created
  } cases[] = {
      {"a directory without write permission", [](const test::ScratchDir& d) { ::chmod(d.path().c_str(), 0555); }},
      {"stale read-only side files",
       [](const test::ScratchDir& d) {
         for (const char* side : {"VORNE.CF$", "VORNE.TO$"}) {
           d.Write(side, "stale");
           ::chmod((d / side).c_str(), 0444);
         }
       }},
      {"directories of the side files' names",
       [](const test::ScratchDir& d) {
         std::filesystem::create_directory(d / "vorne.cf$");
         std::filesystem::create_directory(d / "VORNE.TO$");
       }},
  };
  for (const auto& c : cases) {
    test::ScratchDir here;
    m = test::FreshMachine(here.path());
    settings::ResetState();
    here.Write("VORNE.CFG", Bytes(53, 50));
    here.Write("VORNE.TOP", Bytes(100, 0));
    settings::ReadSettingsFiles();
    std::memcpy(&ConfigRecord, Bytes(53, 120).data(), sizeof ConfigRecord);  // a saved game's settings
    ScoreTable.Entries[4].NameLength = 3;
    c.block(here);
    settings::WriteSettingsFiles();
    ::chmod(here.path().c_str(), 0755);
    EXPECT_EQ(here.Read("VORNE.CFG"), Bytes(53, 120)) << c.what;
    auto scores = Bytes(100, 0);
    scores[80] = 3;
    EXPECT_EQ(here.Read("VORNE.TOP"), scores) << c.what;
  }
}

TEST_F(Settings, NoRecordIsWrittenThroughAHardLink) {
  // A stale side file linked to a file elsewhere, and a settings file that
  // is linked too: the files elsewhere keep their bytes.
  test::ScratchDir outside;
  outside.Write("SIDE", "elsewhere");
  outside.Write("CFG", Bytes(53, 50));
  std::filesystem::create_hard_link(outside / "SIDE", dir / "VORNE.CF$");
  std::filesystem::create_hard_link(outside / "CFG", dir / "VORNE.CFG");
  settings::ReadSettingsFiles();
  ConfigRecord.SoundDevice = 2;
  settings::WriteSettingsFiles();
  EXPECT_EQ(outside.Read("SIDE"), (std::vector<uint8_t>{'e', 'l', 's', 'e', 'w', 'h', 'e', 'r', 'e'}));
  EXPECT_EQ(outside.Read("CFG"), Bytes(53, 50));
  EXPECT_EQ(dir.Read("VORNE.TOP").size(), 100u);

  // With the side file free, the linked settings file is replaced by the
  // new one: the program's file takes the saved game's settings and the
  // file elsewhere keeps its bytes.
  std::filesystem::remove(dir / "VORNE.CF$");
  settings::WriteSettingsFiles();
  EXPECT_EQ(outside.Read("CFG"), Bytes(53, 50));
  EXPECT_EQ(dir.Read("VORNE.CFG")[0], 2);
  EXPECT_EQ(std::filesystem::hard_link_count(dir / "VORNE.CFG"), 1u);
}

TEST_F(Settings, AFullDiskLeavesTheOldFileWhole) {
  // A file size limit stands in for a disk that takes no more bytes: the new
  // file is cut short, so the old one must stay.
  dir.Write("VORNE.CFG", Bytes(53, 50));
  settings::ReadSettingsFiles();
  ConfigRecord.SoundDevice = 1;
  struct rlimit old_limit {};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 20;
  ::setrlimit(RLIMIT_FSIZE, &small);
  settings::WriteSettingsFiles();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(dir.Read("VORNE.CFG"), Bytes(53, 50));
  EXPECT_FALSE(dir.Exists("VORNE.CF$"));
}

TEST_F(Settings, ALinkOfTheFilesNameIsReplacedNeverFollowed) {
  // A symbolic link as VORNE.CFG (and as VORNE.TOP): the new record takes
  // the name, the file the link leads to keeps its bytes. Through the side
  // file and, where none can be made, in place.
  for (bool side_file_blocked : {false, true}) {
    test::ScratchDir here, outside;
    m = test::FreshMachine(here.path());
    settings::ResetState();
    outside.Write("CFG", Bytes(53, 50));
    outside.Write("TOP", Bytes(100, 0));
    std::filesystem::create_symlink(outside / "CFG", here / "VORNE.CFG");
    std::filesystem::create_symlink(outside / "TOP", here / "vorne.top");
    if (side_file_blocked) std::filesystem::create_directory(here / "VORNE.CF$");
    if (side_file_blocked) std::filesystem::create_directory(here / "VORNE.TO$");
    settings::ReadSettingsFiles();
    EXPECT_EQ(ConfigRecord.SoundDevice, 50);  // read through the link
    std::memcpy(&ConfigRecord, Bytes(53, 120).data(), sizeof ConfigRecord);
    ScoreTable.Entries[0].NameLength = 7;
    settings::WriteSettingsFiles();
    const char* what = side_file_blocked ? "in place" : "through the side file";
    EXPECT_FALSE(std::filesystem::is_symlink(here / "VORNE.CFG")) << what;
    EXPECT_EQ(here.Read("VORNE.CFG"), Bytes(53, 120)) << what;
    EXPECT_FALSE(std::filesystem::is_symlink(here / "vorne.top")) << what;
    EXPECT_EQ(here.Read("vorne.top")[0], 7) << what;
    EXPECT_EQ(outside.Read("CFG"), Bytes(53, 50)) << what;
    EXPECT_EQ(outside.Read("TOP"), Bytes(100, 0)) << what;
  }
}

TEST_F(Settings, AReplacedFileKeepsItsPermissionBitsAndOwner) {
  struct Case {
    const char* name;
    mode_t mode;
  } cases[] = {{"VORNE.CFG", 0664}, {"VORNE.TOP", 0600}};
  for (const auto& c : cases) {
    dir.Write(c.name, Bytes(10, 1));
    ::chmod((dir / c.name).c_str(), c.mode);
  }
  // Only the superuser can hand a file to someone else; as anyone else the
  // bits alone are checked.
  const bool root = ::geteuid() == 0;
  if (root) ::chown((dir / "VORNE.CFG").c_str(), 4321, 4322);
  settings::ReadSettingsFiles();
  ConfigRecord.SoundDevice = 3;
  ScoreTable.Entries[1].NameLength = 4;
  settings::WriteSettingsFiles();
  for (const auto& c : cases) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode) << c.name;
    EXPECT_EQ(dir.Read(c.name).size(), std::string_view(c.name) == "VORNE.CFG" ? 53u : 100u) << c.name;
  }
  if (root) {
    struct stat st {};
    ::stat((dir / "VORNE.CFG").c_str(), &st);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
}

TEST_F(Settings, AFileThatWouldNotChangeIsLeftAsItIs) {
  // The score table is written back at every choice of a slot, mostly as
  // it was read: the file is not touched, so it keeps its links and its
  // inode, and a directory without room loses nothing.
  test::ScratchDir outside;
  outside.Write("TOP", Bytes(100, 0));
  std::filesystem::create_symlink(outside / "TOP", dir / "VORNE.TOP");
  dir.Write("VORNE.CFG", Bytes(53, 50));
  ::chmod(dir.path().c_str(), 0555);  // nothing could be made beside them
  struct stat before {};
  ::stat((dir / "VORNE.CFG").c_str(), &before);
  settings::ReadSettingsFiles();
  settings::WriteSettingsFiles();
  ::chmod(dir.path().c_str(), 0755);
  struct stat after {};
  ::stat((dir / "VORNE.CFG").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "VORNE.TOP"));

  // The same record with bytes past it is rewritten: they go, as on DOS.
  dir.Write("VORNE.CFG", Bytes(60, 50));
  settings::WriteSettingsFiles();
  EXPECT_EQ(dir.Read("VORNE.CFG"), Bytes(53, 50));
}

TEST_F(Settings, InPlaceTheRecordIsWrittenBeforeTheFileIsCut) {
  // Where no side file can be made, the file is written over: a write that
  // fails (here a file-size limit of 0 bytes, which refuses every write)
  // must leave the old record, not an emptied file. A write that goes
  // through cuts what stood past the record.
  dir.Write("VORNE.CFG", Bytes(60, 50));
  dir.Write("VORNE.TOP", Bytes(100, 0));
  settings::ReadSettingsFiles();
  ConfigRecord.SoundDevice = 1;
  ScoreTable.Entries[0].NameLength = 5;
  ::chmod(dir.path().c_str(), 0555);
  struct rlimit old_limit {};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit none = old_limit;
  none.rlim_cur = 0;
  ::setrlimit(RLIMIT_FSIZE, &none);
  settings::WriteSettingsFiles();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(dir.Read("VORNE.CFG"), Bytes(60, 50));
  EXPECT_EQ(dir.Read("VORNE.TOP"), Bytes(100, 0));

  settings::WriteSettingsFiles();
  ::chmod(dir.path().c_str(), 0755);
  auto expected = Bytes(53, 50);
  expected[0] = 1;
  EXPECT_EQ(dir.Read("VORNE.CFG"), expected);
  EXPECT_EQ(dir.Read("VORNE.TOP")[0], 5);
  EXPECT_EQ(dir.Read("VORNE.TOP").size(), 100u);
}

TEST_F(Settings, AWriteKilledAtAnyMomentLeavesAWholeRecord) {
  // Where no side file can be made the files are written over in place. A
  // process writing both records again and again, each time the other of
  // two, is killed at a random moment, a hundred times: each file must hold
  // one of the two records whole, never nothing.
  const auto config_a = Bytes(53, 10), config_b = Bytes(53, 90);
  const auto scores_a = Bytes(100, 0), scores_b = Bytes(100, 100);
  dir.Write("VORNE.CFG", config_a);
  dir.Write("VORNE.TOP", scores_a);
  ::chmod(dir.path().c_str(), 0555);
  std::srand(12345);
  for (int run = 0; run < 100; ++run) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      char go = 1;
      if (::write(ready[1], &go, 1) != 1) ::_exit(2);
      for (bool b = true;; b = !b) {
        std::memcpy(&ConfigRecord, (b ? config_b : config_a).data(), sizeof ConfigRecord);
        std::memcpy(&ScoreTable, (b ? scores_b : scores_a).data(), sizeof ScoreTable);
        settings::WriteSettingsFiles();
      }
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    ::usleep(useconds_t(200 + std::rand() % 3000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const auto config = dir.Read("VORNE.CFG");
    const auto scores = dir.Read("VORNE.TOP");
    ASSERT_TRUE(config == config_a || config == config_b) << "run " << run << ": VORNE.CFG of " << config.size();
    ASSERT_TRUE(scores == scores_a || scores == scores_b) << "run " << run << ": VORNE.TOP of " << scores.size();
  }
  ::chmod(dir.path().c_str(), 0755);
}

}  // namespace

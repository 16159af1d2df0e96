#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstddef>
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

}  // namespace

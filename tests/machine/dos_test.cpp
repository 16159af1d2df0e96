/*
 * Calls the functions of hw::dos on real scratch directories and checks the value returned, the
 * error slot and what then stands on the host's disk. The calls take no machine as argument, so a
 * machine has to be built over the directory first; the fixtures do this in SetUp, and a test that
 * changes directories builds another. TakeError empties the slot as it reads it, so it is called
 * right after the call it judges. The second fixture lays a writable directory over a data
 * directory and checks which of the two each call reaches.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "hardware/dos.h"
#include "support/support.h"

namespace {

namespace dos = hw::dos;

class DosFiles : public ::testing::Test {
 protected:
  // dir is declared before m, so it is made before the machine that uses its path and destroyed
  // after it.
  void SetUp() override { m = test::FreshMachine(dir.path()); }
  test::ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
};

// sub/a.txt does exist, so its kPathNotFound comes from the form of the name and not from a
// missing file. TOOLONGNAME has 11 characters where 8.3 allows 8, TEXT has 4 where it allows 3,
// and A.B.C has two dots. SUB is well formed and matches the directory sub, hence another error.
TEST_F(DosFiles, NamesOtherThanPlain83AreRefusedBeforeTheFileSystem) {
  dir.Write("inside.txt", "x");
  std::filesystem::create_directory(dir / "sub");
  dir.Write("sub/a.txt", "x");
  struct Case {
    const char* name;
    uint16_t error;
  } cases[] = {
      {"sub/a.txt", dos::kPathNotFound}, {"..\\inside.txt", dos::kPathNotFound}, {"..", dos::kPathNotFound},
      {"C:A.TXT", dos::kPathNotFound},   {"TOOLONGNAME.TXT", dos::kPathNotFound}, {"A.TEXT", dos::kPathNotFound},
      {"A.B.C", dos::kPathNotFound},     {"", dos::kPathNotFound},               {"*.TXT", dos::kPathNotFound},
      {"SUB", dos::kAccessDenied},  // a directory
      {"MISSING.TXT", dos::kFileNotFound},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(dos::Open(c.name, dos::Access::Read)) << c.name;
    EXPECT_EQ(dos::TakeError(), c.error) << c.name;
    EXPECT_EQ(dos::TakeError(), 0) << "the slot is cleared by reading it";
  }
  EXPECT_TRUE(dos::Open("INSIDE.TXT", dos::Access::Read));  // found without regard to case
}

TEST_F(DosFiles, CreateReplacesAFileOfTheSameNameInAnyCaseAndElseUpperCases) {
  dir.Write("vorne.cfg", "old contents");
  auto h = dos::Create("VORNE.cfg");
  ASSERT_TRUE(h);
  EXPECT_EQ(dos::Write(*h, "new", 3), 3);
  dos::Close(*h);
  // The entry keeps its lower-case name, and of the 12 old bytes nothing remains after the 3 new
  // ones.
  EXPECT_EQ(dir.Read("vorne.cfg"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_FALSE(dir.Exists("VORNE.CFG"));
  auto n = dos::Create("fresh.dat");
  ASSERT_TRUE(n);
  dos::Close(*n);
  EXPECT_TRUE(dir.Exists("FRESH.DAT"));
}

TEST_F(DosFiles, ReadsSeeksAndZeroByteWritesAsDosDoes) {
  dir.Write("DATA.BIN", std::vector<uint8_t>{1, 2, 3, 4, 5});
  auto h = dos::Open("data.bin", dos::Access::ReadWrite);
  ASSERT_TRUE(h);
  uint8_t buffer[8] = {};
  EXPECT_EQ(dos::Read(*h, buffer, 8), 5);  // fewer at the end, no error
  EXPECT_EQ(dos::TakeError(), 0);
  EXPECT_EQ(dos::Read(*h, buffer, 8), 0);
  EXPECT_EQ(dos::Seek(*h, 0, dos::SeekFrom::End), 5u);
  EXPECT_EQ(dos::Seek(*h, 10, dos::SeekFrom::Start), 10u);  // past the end is allowed
  // From 10, a move of -20 would end at -10, before the start of the file. The next seek counts
  // from the start, so it does not depend on where this one left the pointer.
  EXPECT_FALSE(dos::Seek(*h, -20, dos::SeekFrom::Current));
  EXPECT_NE(dos::TakeError(), 0);
  EXPECT_EQ(dos::Seek(*h, 2, dos::SeekFrom::Start), 2u);
  // The pointer is at 2, so the five bytes are cut to the first two, which is what the directory
  // shows after the close.
  EXPECT_EQ(dos::Write(*h, buffer, 0), 0);  // truncates at the pointer
  dos::Close(*h);
  EXPECT_EQ(dir.Read("DATA.BIN"), (std::vector<uint8_t>{1, 2}));
  EXPECT_FALSE(dos::Close(*h));
  EXPECT_EQ(dos::TakeError(), dos::kInvalidHandle);
}

TEST_F(DosFiles, ReadOnlyFilesAndDirectoriesRefuseWritingWithError5) {
  dir.Write("RO.DAT", "keep");
  ::chmod((dir / "RO.DAT").c_str(), 0444);
  EXPECT_TRUE(dos::Open("RO.DAT", dos::Access::Read));
  EXPECT_FALSE(dos::Open("RO.DAT", dos::Access::ReadWrite));
  EXPECT_EQ(dos::TakeError(), dos::kAccessDenied);
  EXPECT_FALSE(dos::Create("RO.DAT"));
  EXPECT_EQ(dos::TakeError(), dos::kAccessDenied);
  // The directory is still writable here, and POSIX would let the name be removed whatever the
  // file's own mode; the refusal has to come from the file being read-only.
  EXPECT_FALSE(dos::Delete("RO.DAT"));
  EXPECT_EQ(dos::TakeError(), dos::kAccessDenied);

  ::chmod(dir.path().c_str(), 0555);
  // EXPECT rather than ASSERT, so that a failure still reaches the chmod that makes the directory
  // writable again.
  EXPECT_FALSE(dos::Create("NEW.DAT"));
  EXPECT_EQ(dos::TakeError(), dos::kAccessDenied);
  ::chmod(dir.path().c_str(), 0755);
}

TEST_F(DosFiles, NothingIsWrittenThroughALink) {
  struct Case {
    const char* what;
    const char* planted;  // the name in the DOS directory
    bool symbolic;
  } cases[] = {
      {"a symbolic link", "VORNE.$$$", true},
      {"a hard link", "VORNE.$$$", false},
      {"a hard link in lower case", "vorne.$$$", false},
  };
  for (const auto& c : cases) {
    test::ScratchDir here, outside;
    // Replaces the fixture's machine, so the calls below work in this round's directory. m
    // outlives here, so after the loop a new machine is needed before the next call.
    m = test::FreshMachine(here.path());
    outside.Write("TARGET", "precious");
    if (c.symbolic)
      std::filesystem::create_symlink(outside / "TARGET", here / c.planted);
    else
      std::filesystem::create_hard_link(outside / "TARGET", here / c.planted);
    for (auto access : {dos::Access::Write, dos::Access::ReadWrite}) {
      EXPECT_FALSE(dos::Open("VORNE.$$$", access)) << c.what;
      EXPECT_EQ(dos::TakeError(), dos::kAccessDenied) << c.what;
    }
    EXPECT_EQ(outside.Read("TARGET"), (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'})) << c.what;
    // Reading is no write: a linked file is read as it stands.
    auto handle = dos::Open("VORNE.$$$", dos::Access::Read);
    ASSERT_TRUE(handle) << c.what;
    uint8_t first = 0;
    EXPECT_EQ(dos::Read(*handle, &first, 1), 1) << c.what;
    EXPECT_EQ(first, 'p') << c.what;
    dos::Close(*handle);
    // Creating takes the name from the link: a new, empty file of its own
    // stands there, and the file the link led to keeps its bytes.
    auto created = dos::Create("VORNE.$$$");
    ASSERT_TRUE(created) << c.what;
    EXPECT_EQ(dos::Write(*created, "new", 3), 3) << c.what;
    dos::Close(*created);
    EXPECT_FALSE(std::filesystem::is_symlink(here / c.planted)) << c.what;
    // A create that merely emptied the hard-linked file would leave the count at 2, with both
    // names on the same bytes.
    EXPECT_EQ(std::filesystem::hard_link_count(here / c.planted), 1u) << c.what;
    // Read under the planted name: in the third case the new file stands as vorne.$$$, though the
    // program asked for upper case.
    EXPECT_EQ(here.Read(c.planted), (std::vector<uint8_t>{'n', 'e', 'w'})) << c.what;
    EXPECT_EQ(outside.Read("TARGET"), (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'})) << c.what;
  }

  // A link in a directory without write permission cannot lose its name:
  // error 5, as for any file that cannot be created there.
  m = test::FreshMachine(dir.path());
  test::ScratchDir outside;
  outside.Write("TARGET", "precious");
  std::filesystem::create_symlink(outside / "TARGET", dir / "VORNE.$$$");
  ::chmod(dir.path().c_str(), 0555);
  EXPECT_FALSE(dos::Create("VORNE.$$$"));
  EXPECT_EQ(dos::TakeError(), dos::kAccessDenied);
  ::chmod(dir.path().c_str(), 0755);
  // The failed create must leave the link in place, not remove it and then find that it cannot
  // make the file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "VORNE.$$$"));
}

TEST_F(DosFiles, RenameReplacesALinkOfTheTargetsNameAndKeepsAReplacedFilesMode) {
  test::ScratchDir outside;
  outside.Write("TARGET", "precious");
  std::filesystem::create_symlink(outside / "TARGET", dir / "OLD.DAT");
  dir.Write("NEW.DAT", "new");
  EXPECT_TRUE(dos::Rename("NEW.DAT", "OLD.DAT"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "OLD.DAT"));
  EXPECT_EQ(dir.Read("OLD.DAT"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(outside.Read("TARGET"), (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));

  // OLD.DAT is a plain file by now. The two modes are set apart so that the result shows its
  // sources: the 5 bytes of "newer" from the renamed file, 0660 from the replaced one.
  dir.Write("NEW.DAT", "newer");
  ::chmod((dir / "OLD.DAT").c_str(), 0660);
  ::chmod((dir / "NEW.DAT").c_str(), 0644);
  EXPECT_TRUE(dos::Rename("NEW.DAT", "OLD.DAT"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "OLD.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  EXPECT_EQ(dir.Read("OLD.DAT").size(), 5u);
}

// A DOS process has 20 handles by default, five of them taken by the standard devices. The handles
// are left open on purpose, and each open of the same file uses up another; the loop ends only
// when an open fails.
TEST_F(DosFiles, FifteenHandlesAreFree) {
  dir.Write("A.DAT", "a");
  int opened = 0;
  while (dos::Open("A.DAT", dos::Access::Read)) ++opened;
  EXPECT_EQ(opened, 15);
  EXPECT_EQ(dos::TakeError(), dos::kTooManyOpenFiles);
}

// "two words" is passed as one argument but comes back as two, giving -run, two, words and x: the
// count is 4, without the program's name. An index past the last gives an empty string.
TEST_F(DosFiles, TheCommandLineIsSplitAtBlanksFromThePspTail) {
  auto args = test::FreshMachine(dir.path(), {"-run", "two words", "x"});
  EXPECT_EQ(dos::ArgumentCount(), 4);
  EXPECT_EQ(dos::Argument(1), "-run");
  EXPECT_EQ(dos::Argument(3), "words");
  EXPECT_EQ(dos::Argument(5), "");
}

}  // namespace

namespace {

// The installed layout: the player's directory over the installed data.
class DosOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    data.Write("VORNE.-0", "bank");
    data.Write("vorne.cfg", "installed settings");
    machine::Options options;
    options.data_dir = data.path();
    m = test::FreshMachine(player.path(), {}, options);
  }
  // Gives the contents, or "error" and the code, so that one comparison covers both outcomes. A
  // single read of at most 64 bytes is enough for the short files here, and the count read sets
  // the string's length because the buffer has no terminator.
  std::string ReadAll(const char* name) {
    auto handle = hw::dos::Open(name, hw::dos::Access::Read);
    if (!handle) return "error " + std::to_string(hw::dos::TakeError());
    char buffer[64];
    uint16_t n = hw::dos::Read(*handle, buffer, sizeof buffer);
    hw::dos::Close(*handle);
    return std::string(buffer, n);
  }
  test::ScratchDir player;
  test::ScratchDir data;
  std::unique_ptr<machine::Machine> m;
};

TEST_F(DosOverlay, ReadsFallThroughToTheDataWhichIsNeverChanged) {
  namespace dos = hw::dos;
  EXPECT_EQ(ReadAll("Vorne.-0"), "bank");
  // Writing, deleting or renaming an installed file is refused as for a
  // read-only file.
  EXPECT_FALSE(dos::Open("VORNE.-0", dos::Access::ReadWrite));
  EXPECT_EQ(dos::TakeError(), dos::kAccessDenied);
  EXPECT_FALSE(dos::Delete("VORNE.-0"));
  EXPECT_EQ(dos::TakeError(), dos::kAccessDenied);
  EXPECT_FALSE(dos::Rename("VORNE.-0", "OTHER.-0"));
  EXPECT_EQ(dos::TakeError(), dos::kAccessDenied);
  // A new file goes to the player's directory and hides the installed one.
  auto handle = dos::Create("VORNE.CFG");
  ASSERT_TRUE(handle);
  dos::Write(*handle, "mine", 4);
  dos::Close(*handle);
  EXPECT_EQ(ReadAll("VORNE.CFG"), "mine");
  // The settings write: a temporary file renamed over the old one.
  handle = dos::Create("VORNE.$$$");
  ASSERT_TRUE(handle);
  dos::Close(*handle);
  EXPECT_TRUE(dos::Rename("VORNE.$$$", "VORNE.CFG"));
  // Allowed, unlike the delete of VORNE.-0, because the name now leads to the player's file: the
  // empty one that the rename put over "mine".
  EXPECT_TRUE(dos::Delete("VORNE.CFG"));
  // With the player's copy gone, the installed one shows again.
  EXPECT_EQ(ReadAll("VORNE.CFG"), "installed settings");
  EXPECT_EQ(data.Read("VORNE.-0"), std::vector<uint8_t>({'b', 'a', 'n', 'k'}));
  EXPECT_TRUE(data.Exists("vorne.cfg"));
  // The temporary file was made and renamed in the player's directory alone.
  EXPECT_FALSE(data.Exists("VORNE.$$$"));
}

}  // namespace

// The DOS layer's read buffers and directory listing: kept to spare the host
// a call per small read and a listing per open, they must never change
// what the program sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "hardware/dos.h"
#include "machine/dos_files.h"
#include "support/support.h"

namespace {

namespace dos = hw::dos;
using machine::DosFiles;

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = uint8_t(random());
  return bytes;
}

TEST(DosReadBuffer, AReadOnlyHandleGivesWhatAnUnbufferedHandleGives) {
  // The same reads and seeks, in every size and from every origin, on a
  // handle open for reading (buffered) and one open for reading and writing
  // (read straight from the file): the same counts, bytes, positions and
  // errors, across block edges and past the end.
  test::ScratchDir dir;
  dir.Write("DATA.BIN", RandomBytes(3 * machine::DosReadBuffer::kBlock + 1234, 7));
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    DosFiles files;
    files.SetDirectory(dir.path());
    uint16_t error = 0;
    const auto buffered = files.Open("DATA.BIN", 0, error);
    const auto plain = files.Open("data.bin", 2, error);
    ASSERT_TRUE(buffered && plain);
    std::mt19937 random(seed);
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(step);
      const uint32_t what = random() % 10;
      if (what < 7) {
        const uint16_t count = uint16_t(what < 4 ? random() % 16 : what < 6 ? random() % 3000 : random() % 20000);
        std::vector<uint8_t> a(count, 0xEE), b(count, 0xEE);
        uint16_t error_a = 0, error_b = 0;
        ASSERT_EQ(files.Read(*buffered, a.data(), count, error_a), files.Read(*plain, b.data(), count, error_b));
        ASSERT_EQ(error_a, error_b);
        ASSERT_EQ(a, b);
      } else {
        const uint8_t from = uint8_t(random() % 3);
        const int32_t offset = int32_t(random() % 60000) - 30000;
        uint16_t error_a = 0, error_b = 0;
        ASSERT_EQ(files.Seek(*buffered, offset, from, error_a), files.Seek(*plain, offset, from, error_b));
        ASSERT_EQ(error_a, error_b);
      }
    }
  }
}

TEST(DosReadBuffer, TheProgramsOwnWritesAreSeenByItsReadingHandles) {
  // Through another handle, by a create over the file, by renaming another
  // file over it: the bytes read next are the new ones.
  test::ScratchDir dir;
  dir.Write("A.DAT", std::string("abcdefgh"));
  dir.Write("B.DAT", std::string("12345678"));
  DosFiles files;
  files.SetDirectory(dir.path());
  uint16_t error = 0;
  auto reader = files.Open("A.DAT", 0, error);
  ASSERT_TRUE(reader);
  char c = 0;
  ASSERT_EQ(files.Read(*reader, &c, 1, error), 1);
  EXPECT_EQ(c, 'a');
  auto writer = files.Open("A.DAT", 1, error);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(files.Seek(*writer, 1, 0, error));
  ASSERT_EQ(files.Write(*writer, "XY", 2, error), 2);
  char two[2] = {};
  ASSERT_EQ(files.Read(*reader, two, 2, error), 2);
  EXPECT_EQ(std::string(two, 2), "XY");
  // Cut short by a write of nothing at the writer's position (3).
  ASSERT_TRUE(files.Seek(*writer, 3, 0, error));
  EXPECT_EQ(files.Write(*writer, "", 0, error), 0);
  EXPECT_EQ(files.Read(*reader, &c, 1, error), 0);
  EXPECT_EQ(error, 0);
  // Created over: empty.
  files.Close(*writer, error);
  auto created = files.Create("a.dat", error);
  ASSERT_TRUE(created);
  ASSERT_TRUE(files.Seek(*reader, 0, 0, error));
  EXPECT_EQ(files.Read(*reader, &c, 1, error), 0);
  ASSERT_EQ(files.Write(*created, "new", 3, error), 3);
  ASSERT_TRUE(files.Seek(*reader, 0, 0, error));
  char three[3] = {};
  EXPECT_EQ(files.Read(*reader, three, 3, error), 3);
  EXPECT_EQ(std::string(three, 3), "new");
  files.Close(*created, error);
  files.Close(*reader, error);
  // A handle on a file that another is renamed over reads its own file on,
  // as an open file does; a handle opened after reads the new one.
  auto old = files.Open("A.DAT", 0, error);
  ASSERT_TRUE(files.Rename("B.DAT", "A.DAT", error));
  auto renamed = files.Open("A.DAT", 0, error);
  ASSERT_TRUE(old && renamed);
  EXPECT_EQ(files.Read(*old, three, 3, error), 3);
  EXPECT_EQ(std::string(three, 3), "new");
  EXPECT_EQ(files.Read(*renamed, three, 3, error), 3);
  EXPECT_EQ(std::string(three, 3), "123");
}

TEST(DosDirectoryCache, LookupsAfterEveryChangeMatchAFreshListing) {
  // Names in several cases, made, removed and renamed by the program (and,
  // between its calls, added by another process): every name is found
  // where a DOS layer that has listed nothing yet finds it.
  test::ScratchDir dir;
  test::ScratchDir data;
  const std::vector<std::string> names = {"A.TXT", "a.txt", "A.txt", "b.txt", "B.TXT", "C.DAT", "c.dat", "D.BIN"};
  data.Write("C.DAT", std::string("data"));
  data.Write("D.BIN", std::string("data"));
  DosFiles files;
  files.SetDirectory(dir.path());
  files.SetDataDirectory(data.path());
  auto check = [&](const std::string& after) {
    SCOPED_TRACE(after);
    DosFiles fresh;
    fresh.SetDirectory(dir.path());
    fresh.SetDataDirectory(data.path());
    for (const auto& name : names) ASSERT_EQ(files.Find(name), fresh.Find(name)) << name;
  };
  auto fresh_find = [&](const std::string& name) {
    DosFiles fresh;
    fresh.SetDirectory(dir.path());
    return fresh.Find(name).has_value();
  };
  std::mt19937 random(3);
  for (int step = 0; step < 300; ++step) {
    const std::string& name = names[random() % names.size()];
    const std::string& other = names[random() % names.size()];
    uint16_t error = 0;
    switch (random() % 5) {
      case 0:
        if (auto h = files.Create(name, error)) files.Close(*h, error);
        break;
      case 1:
        files.Delete(name, error);
        break;
      case 2:
        files.Rename(name, other, error);
        break;
      case 3:
        if (auto h = files.Open(name, 0, error)) files.Close(*h, error);
        break;
      case 4:
        // Another process adds a name that no entry folds to yet. (Another
        // case of a name already held is found only once the directory is
        // listed again: a DOS directory never has two.)
        if (!fresh_find(name)) dir.Write(name, std::string("x"));
        break;
    }
    check("step " + std::to_string(step) + " on " + name + " " + other);
  }
}

TEST(DosDirectoryCache, ADirectoryIsListedOnceForManyOpensOfTheFilesItHolds) {
  test::ScratchDir dir;
  dir.Write("BANK.DAT", std::string("x"));
  dir.Write("other.dat", std::string("x"));
  machine::DosDirectoryCache cache;
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(cache.Find(dir.path(), "bank.dat"), dir / "BANK.DAT");
    EXPECT_EQ(cache.Find(dir.path(), "OTHER.DAT"), dir / "other.dat");
  }
  EXPECT_EQ(cache.listings(), 1u);
  // A name not held is looked for again in a new listing, and found once
  // another process has made it.
  EXPECT_FALSE(cache.Find(dir.path(), "NEW.DAT"));
  dir.Write("new.dat", std::string("x"));
  EXPECT_EQ(cache.Find(dir.path(), "NEW.DAT"), dir / "new.dat");
  EXPECT_EQ(cache.listings(), 3u);
}

TEST(DosDirectoryCache, ACreateReplacesAFileAnotherProcessMadeAfterTheListing) {
  test::ScratchDir dir;
  dir.Write("BANK.DAT", std::string("x"));
  DosFiles files;
  files.SetDirectory(dir.path());
  uint16_t error = 0;
  ASSERT_TRUE(files.Find("BANK.DAT"));  // listed now
  dir.Write("NEW.DAT", std::string("old"));
  auto h = files.Create("new.dat", error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(files.Write(*h, "n", 1, error), 1);
  files.Close(*h, error);
  EXPECT_EQ(dir.Read("NEW.DAT"), (std::vector<uint8_t>{'n'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(DosDirectoryCache, SettingTheDirectoryAgainListsItAfresh) {
  // A machine made again on the same directory sees it as it is now.
  test::ScratchDir dir;
  dir.Write("slot.1", std::string("x"));
  DosFiles files;
  files.SetDirectory(dir.path());
  ASSERT_EQ(files.Find("SLOT.1"), dir / "slot.1");
  dir.Write("SLOT.1", std::string("y"));
  files.SetDirectory(dir.path());
  EXPECT_EQ(files.Find("slot.1"), dir / "SLOT.1");
}

}  // namespace

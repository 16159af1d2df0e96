// vorne-bank run as a program: packing round trips, the checks on damaged
// banks, extraction that stays inside its directory, and usage errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/bank_bytes.h"
#include "support/dataset.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using ToolResult = test::RunResult;

// Runs vorne-bank in `dir` with `args`; killed after 60 s of wall-clock time.
ToolResult RunTool(const fs::path& dir, const std::vector<std::string>& args) {
  auto result = test::RunExecutable(VORNE_BANK_PATH, args, 60, dir);
  // This records a failure without leaving the caller, which still gets the result; a killed run
  // carries exit code -1.
  if (result.timed_out) ADD_FAILURE() << "vorne-bank did not finish";
  return result;
}

// Repeatable bytes that hardly compress: the same seed gives the same sequence on every run, so a
// failure can be reproduced.
std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) {
    // Unsigned arithmetic wraps by definition. The byte comes from bits 16..23 because the lowest
    // bits of such a generator repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

std::vector<uint8_t> AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

// The bare names directly inside `dir`, subdirectories and links included, without descending.
// Comparing the whole set also exposes leftovers a test did not think to look for.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// One input of the round trip. `file` and `entry` differ in case where the test wants pack to turn
// a name into upper case.
struct Sample {
  std::string file;   // the name on disk
  std::string entry;  // as stored
  std::vector<uint8_t> data;
};

// Inputs that strain the packer differently: 5490 bytes of repetitive text, longer than the
// largest dictionary; noise followed by one long run; no bytes at all; and a single byte.
std::vector<Sample> Samples() {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Line " + std::to_string(i) + " of the help text.\r\n";
  std::vector<uint8_t> mixed = Noise(3000, 7);
  mixed.insert(mixed.end(), 1000, 0xC3);  // one long run
  return {
      {"help1.ins", "HELP1.INS", AsBytes(text)},
      {"Font-D.fnt", "FONT-D.FNT", mixed},
      {"EMPTY", "EMPTY", {}},
      {"one.b", "ONE.B", {0x42}},
  };
}

// GoogleTest builds a new fixture object for each test, so each starts in its own empty directory
// and none sees another's banks.
class BankTool : public ::testing::Test {
 protected:
  test::ScratchDir dir_;
};

// Packs the samples under all six pairs of mode and dictionary size, then reads the bank back
// through list, verify, cat and extract. The bank of the previous round is still there, so later
// rounds also replace an existing file.
TEST_F(BankTool, PackedFilesComeBackByteForByteInEveryMode) {
  const auto samples = Samples();
  for (const auto& s : samples) dir_.Write(s.file, s.data);
  for (const char* mode : {"--binary", "--ascii"}) {
    for (const char* dict : {"1024", "2048", "4096"}) {
      SCOPED_TRACE(std::string(mode) + " " + dict);
      std::vector<std::string> pack = {"pack", "BANK.-0"};
      for (const auto& s : samples) pack.push_back(s.file);
      pack.insert(pack.end(), {mode, "--dict", dict});
      ASSERT_EQ(RunTool(dir_.path(), pack).exit_code, 0);

      const ToolResult list = RunTool(dir_.path(), {"list", "BANK.-0"});
      EXPECT_EQ(list.exit_code, 0) << list.err;
      const std::string mode_name = std::string(mode) == "--ascii" ? "ascii" : "binary";
      for (const auto& s : samples) {
        // The columns are name, packed size, unpacked size, mode and dictionary. The packed size
        // may be any number because it changes with mode and dictionary.
        EXPECT_THAT(list.out, testing::ContainsRegex(s.entry + " +[0-9]+ +" + std::to_string(s.data.size()) +
                                                     " +" + mode_name + " +" + dict));
      }

      const ToolResult verify = RunTool(dir_.path(), {"verify", "BANK.-0"});
      EXPECT_EQ(verify.exit_code, 0) << verify.err;

      for (const auto& s : samples) {
        const ToolResult cat = RunTool(dir_.path(), {"cat", "BANK.-0", s.file});  // any case finds it
        EXPECT_EQ(cat.exit_code, 0) << cat.err;
        EXPECT_EQ(cat.out, std::string(s.data.begin(), s.data.end())) << s.entry;
      }

      // Emptied each round, so that files extracted in an earlier mode cannot stand in for ones
      // this round failed to write. In the first round there is nothing to remove, which
      // remove_all does not treat as an error.
      fs::remove_all(dir_ / "out");
      fs::create_directory(dir_ / "out");
      ASSERT_EQ(RunTool(dir_.path(), {"extract", "BANK.-0", "-C", "out"}).exit_code, 0);
      std::set<std::string> expected;
      for (const auto& s : samples) {
        expected.insert(s.entry);
        EXPECT_EQ(dir_.Read("out/" + s.entry), s.data) << s.entry;
      }
      EXPECT_EQ(Listing(dir_ / "out"), expected) << "nothing but the entries, no temporary files";
    }
  }
}

TEST_F(BankTool, ExtractTakesOnlyTheNamedEntries) {
  // The bank is built directly because pack refuses two files of one name, as
  // PackWritesTheBankWholeOrNotAtAll checks.
  dir_.Write("BANK.-0", test::MakeBank({{"A.TXT", AsBytes("first")},
                                         {"B.TXT", AsBytes("bee")},
                                         {"A.TXT", AsBytes("shadowed")}}));
  fs::create_directory(dir_ / "out");
  const ToolResult named = RunTool(dir_.path(), {"extract", "BANK.-0", "a.txt", "-C", "out"});
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(Listing(dir_ / "out"), std::set<std::string>{"A.TXT"});
  EXPECT_EQ(dir_.Read("out/A.TXT"), AsBytes("first")) << "the first entry of a name is the one the program opens";

  fs::remove_all(dir_ / "out");
  fs::create_directory(dir_ / "out");
  // Skipping the shadowed entry is not a failure: the exit code stays 0.
  EXPECT_EQ(RunTool(dir_.path(), {"extract", "BANK.-0", "-C", "out"}).exit_code, 0);
  EXPECT_EQ(dir_.Read("out/A.TXT"), AsBytes("first")) << "a later same-named entry must not overwrite it";

  const ToolResult missing = RunTool(dir_.path(), {"extract", "BANK.-0", "C.TXT", "-C", "out"});
  // The command line is well formed, so an absent entry is a failure (1), not a usage error (2).
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_THAT(missing.err, HasSubstr("C.TXT"));
}

TEST_F(BankTool, PackWritesTheBankWholeOrNotAtAll) {
  const std::vector<uint8_t> old_bank = test::MakeBank({{"OLD.DAT", AsBytes("old")}});
  dir_.Write("a.txt", AsBytes("a"));
  fs::create_directory(dir_ / "sub");
  dir_.Write("sub/A.TXT", AsBytes("another a"));
  struct Case {
    const char* what;
    std::vector<std::string> files;
    int exit_code;
  };
  // Each case starts with the good a.txt, so the fault shows up only at the second file. Unusable
  // names give 2 and an unreadable file 1. toolongname.txt and x.text do not exist on disk, so
  // their 2 also shows that the name is judged ahead of the missing file. sub/A.TXT clashes
  // because both files would be stored as A.TXT.
  const Case cases[] = {
      {"a missing file after a good one", {"a.txt", "missing.txt"}, 1},
      {"a name that is not 8.3", {"a.txt", "toolongname.txt"}, 2},
      {"an extension of four", {"a.txt", "x.text"}, 2},
      {"two files of one name", {"a.txt", "sub/A.TXT"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Put back for each case, so that the comparison below is against a known bank whatever the
    // previous case did.
    dir_.Write("BANK.-0", old_bank);
    std::vector<std::string> args = {"pack", "BANK.-0"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const ToolResult result = RunTool(dir_.path(), args);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(dir_.Read("BANK.-0"), old_bank);
    EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"BANK.-0", "a.txt", "sub"})) << "no temporary left";
  }
}

// pack replaces only what the program itself could write over: a read-only
// bank or one with a second hard link is refused, a symbolic link is kept
// and the bank it points to replaced.
TEST_F(BankTool, PackNeverWritesThroughALinkNorOverAReadOnlyBank) {
  const std::vector<uint8_t> old_bank = test::MakeBank({{"OLD.DAT", AsBytes("old")}});
  // Later compared byte for byte with what pack writes, so MakeBank and pack without options must
  // agree on mode, dictionary and layout.
  const std::vector<uint8_t> new_bank = test::MakeBank({{"A.TXT", AsBytes("a")}});
  dir_.Write("a.txt", AsBytes("a"));
  fs::create_directory(dir_ / "data");

  dir_.Write("data/VORNE.-0", old_bank);
  // A relative target is resolved from the directory that holds the link, here the scratch
  // directory.
  fs::create_symlink("data/VORNE.-0", dir_ / "BANK.-0");
  const ToolResult linked = RunTool(dir_.path(), {"pack", "BANK.-0", "a.txt"});
  EXPECT_EQ(linked.exit_code, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "BANK.-0"));
  EXPECT_EQ(dir_.Read("data/VORNE.-0"), new_bank);
  // The bank is replaced in the directory the link points into, so that is where a forgotten
  // temporary file would show.
  EXPECT_EQ(Listing(dir_ / "data"), std::set<std::string>{"VORNE.-0"});
  // Removes the link and not its target; otherwise the next Write would go through it into
  // data/VORNE.-0.
  fs::remove(dir_ / "BANK.-0");

  dir_.Write("BANK.-0", old_bank);
  fs::permissions(dir_ / "BANK.-0", fs::perms::owner_read | fs::perms::group_read);
  const ToolResult read_only = RunTool(dir_.path(), {"pack", "BANK.-0", "a.txt"});
  EXPECT_EQ(read_only.exit_code, 1);
  EXPECT_THAT(read_only.err, HasSubstr("BANK.-0: is read-only"));
  EXPECT_EQ(dir_.Read("BANK.-0"), old_bank);
  // A refusal must leave the mode alone too, not just the contents.
  EXPECT_EQ(fs::status(dir_ / "BANK.-0").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
  // Writable again, so that the next refusal can come only from the second hard link.
  fs::permissions(dir_ / "BANK.-0", fs::perms::owner_read | fs::perms::owner_write);

  // The second name lives in data, which keeps the listing of the scratch directory below
  // unchanged.
  fs::create_hard_link(dir_ / "BANK.-0", dir_ / "data" / "COPY.-0");
  const ToolResult hard = RunTool(dir_.path(), {"pack", "BANK.-0", "a.txt"});
  EXPECT_EQ(hard.exit_code, 1);
  EXPECT_THAT(hard.err, HasSubstr("hard links"));
  EXPECT_EQ(dir_.Read("BANK.-0"), old_bank);
  EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"BANK.-0", "a.txt", "data"})) << "no temporary left";

  // A writable bank keeps its permission bits.
  fs::remove(dir_ / "data" / "COPY.-0");
  // With the copy gone the bank has one link again. Read permission for others but not for the
  // group is an unusual mix (0604), so a new file's default mode is unlikely to match it by
  // chance.
  fs::permissions(dir_ / "BANK.-0", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  EXPECT_EQ(RunTool(dir_.path(), {"pack", "BANK.-0", "a.txt"}).exit_code, 0);
  EXPECT_EQ(dir_.Read("BANK.-0"), new_bank);
  EXPECT_EQ(fs::status(dir_ / "BANK.-0").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

// Names come from the bank and may hold anything: no message passes a
// control byte of one to the terminal.
TEST_F(BankTool, EveryEntryNameInAMessageIsEscaped) {
  // ESC ]0; up to BEL is the sequence that sets a terminal's window title, so printing this name
  // raw would act on the terminal.
  const std::string hostile = "\x1B]0;X\x07.TX";
  const std::vector<uint8_t> good = test::MakeBank({{hostile, AsBytes("some bytes that are packed")}});
  // Offsets into the first entry's header, which begins the bank. Both sizes are stored low byte
  // first: setting byte 3 of the packed size to 10h makes it at least 268435456, far past the end
  // of the bank.
  const size_t packed_size_at = 18, unpacked_size_at = 22;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    std::vector<std::string> command;
  };
  // The last two cases leave the bank intact. There the extracted name itself is refused, and the
  // name to escape comes from the command line instead of the bank.
  const Case cases[] = {
      {"a packed size past the end, listed", [&](auto& b) { b[packed_size_at + 3] = 0x10; }, {"list", "BANK.-0"}},
      {"a packed size past the end, verified", [&](auto& b) { b[packed_size_at + 3] = 0x10; }, {"verify", "BANK.-0"}},
      {"a wrong unpacked size, verified", [&](auto& b) { b[unpacked_size_at] += 1; }, {"verify", "BANK.-0"}},
      {"a wrong unpacked size, cat", [&](auto& b) { b[unpacked_size_at] += 1; }, {"cat", "BANK.-0", hostile}},
      {"a name that is not 8.3, extracted", [](auto&) {}, {"extract", "BANK.-0"}},
      {"a name not in the bank, cat", [](auto&) {}, {"cat", "BANK.-0", "\x1B[2J"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bank = good;
    c.spoil(bank);
    dir_.Write("BANK.-0", bank);
    const ToolResult result = RunTool(dir_.path(), c.command);
    EXPECT_EQ(result.exit_code, 1);
    // The message must hold the four visible characters \x1B in place of the one control byte.
    EXPECT_THAT(result.err, HasSubstr("\\x1B"));
    // Both streams are searched, with line feeds as the only control bytes allowed. The cast
    // matters where char is signed: a byte of 80h or above would be negative and wrongly count as
    // below 20h.
    for (const std::string* text : {&result.out, &result.err})
      for (char ch : *text) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << int(ch);
  }
}

// A bank of GOOD1, BAD, GOOD2 where BAD is spoilt one way or another.
TEST_F(BankTool, VerifyFailsAndNamesTheDamagedEntry) {
  const std::vector<uint8_t> good1 = Noise(500, 1), bad = AsBytes("this entry will be damaged, damaged, damaged"),
                             good2 = Noise(300, 2);
  const std::vector<uint8_t> bank = test::MakeBank({{"GOOD1.BIN", good1}, {"BAD.TXT", bad}, {"GOOD2.BIN", good2}});
  const auto parsed = test::ParseBank(bank);
  ASSERT_TRUE(parsed.Intact());
  const size_t bad_at = parsed.entries[1].header_offset;
  // The packed stream follows its header directly. Its first byte is the literal mode and its
  // second the dictionary size, which the first two cases spoil.
  const size_t bad_data = bad_at + formats::kEntryHeaderSize;
  const size_t bad_packed = parsed.entries[1].packed.size();

  // `good2_listed` says whether the headers still lead to the last entry. Damage inside a packed
  // stream leaves the layout whole; a cut bank or a spoilt name length does not.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    std::string named;  // what the complaint must name
    bool good2_listed;
    std::string detail = {};
  };
  // BAD.TXT unpacks to 44 bytes, so raising the size by one makes the header say 45 and lowering
  // it allows only 43. With a name length of 200 the name cannot be relied on, so the complaint
  // must give the header's offset instead.
  const Case cases[] = {
      {"a dictionary size byte of 7", [&](auto& b) { b[bad_data + 1] = 7; }, "BAD.TXT", true},
      {"a literal mode byte of 2", [&](auto& b) { b[bad_data] = 2; }, "BAD.TXT", true},
      {"an unpacked size one too large", [&](auto& b) { b[bad_at + 22] += 1; }, "BAD.TXT", true, "header says 45"},
      {"an unpacked size one too small", [&](auto& b) { b[bad_at + 22] -= 1; }, "BAD.TXT", true, "more than the 43"},
      {"the stream cut before its end code",
       [&](auto& b) {
         // Takes the last two bytes off BAD.TXT's stream and moves GOOD2.BIN up behind it.
         b.erase(b.begin() + static_cast<long>(bad_data + bad_packed - 2), b.begin() + static_cast<long>(bad_data + bad_packed));
         // The packed size shrinks with the stream, so the layout stays consistent and only
         // decoding can notice the cut. Changing the low byte is enough because 44 bytes of text
         // pack to fewer than 256.
         b[bad_at + 18] = static_cast<uint8_t>(bad_packed - 2);
       },
       "BAD.TXT", true},
      {"the bank cut inside the last entry", [&](auto& b) { b.resize(b.size() - 10); }, "GOOD2.BIN", false},
      {"a name length of 200", [&](auto& b) { b[bad_at + 5] = 200; }, "offset " + std::to_string(bad_at), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> spoilt = bank;
    c.spoil(spoilt);
    dir_.Write("BANK.-0", spoilt);
    const ToolResult verify = RunTool(dir_.path(), {"verify", "BANK.-0"});
    EXPECT_EQ(verify.exit_code, 1);
    EXPECT_THAT(verify.err, HasSubstr(c.named));
    EXPECT_THAT(verify.err, HasSubstr(c.detail));
    // The intact neighbours must not be blamed; GOOD2.BIN is exempt in the one case where it is
    // itself the damaged entry.
    EXPECT_THAT(verify.err, Not(HasSubstr("GOOD1.BIN")));
    if (c.named != "GOOD2.BIN") {
      EXPECT_THAT(verify.err, Not(HasSubstr("GOOD2.BIN")));
    }

    // The whole entries before the damage are still listed.
    const ToolResult list = RunTool(dir_.path(), {"list", "BANK.-0"});
    EXPECT_THAT(list.out, HasSubstr("GOOD1.BIN"));
    // list reads the headers without judging the packed data, so it reaches GOOD2.BIN past a
    // spoilt stream but not past a spoilt layout.
    EXPECT_EQ(list.out.find("GOOD2.BIN") != std::string::npos, c.good2_listed);
    EXPECT_EQ(list.exit_code, c.good2_listed ? 0 : 1) << "list fails only on a damaged layout";
  }

  // cat never passes damaged bytes on as an entry.
  std::vector<uint8_t> spoilt = bank;
  // The stream itself is whole: all 44 bytes decode, and only then does the header's 45 prove
  // wrong. Empty output therefore means that nothing was written before the check was done.
  spoilt[bad_at + 22] += 1;
  dir_.Write("BANK.-0", spoilt);
  const ToolResult cat = RunTool(dir_.path(), {"cat", "BANK.-0", "BAD.TXT"});
  EXPECT_EQ(cat.exit_code, 1);
  EXPECT_TRUE(cat.out.empty());
}

TEST_F(BankTool, ExtractNeverWritesOutsideItsDirectory) {
  std::vector<test::BankFile> entries;
  // Names that climb out of the directory, are absolute, name a directory, contain either kind of
  // separator or a drive prefix, or hold a control byte.
  for (const char* hostile : {"../ESCAPE.TX", "/tmp/ABS.TXT", "..", ".", "SUB/IN.TXT", "A\\B.TXT", "", "C:X.TXT",
                              "LOW\x01.TXT"}) {
    entries.push_back({hostile, AsBytes("hostile")});
  }
  // The good entries come last, so they are written only if extract carries on after refusing the
  // others.
  entries.push_back({"OK.TXT", AsBytes("fine")});
  entries.push_back({"LINK.TXT", AsBytes("replaced")});
  dir_.Write("BANK.-0", test::MakeBank(entries));
  // SUB exists already, so SUB/IN.TXT cannot fail merely for want of a directory; it has to be
  // refused for its name.
  fs::create_directories(dir_ / "out" / "SUB");
  dir_.Write("outside.txt", AsBytes("untouched"));
  // Seen from out, the link leads to outside.txt one level up. Opening LINK.TXT for writing would
  // overwrite that file.
  fs::create_symlink("../outside.txt", dir_ / "out" / "LINK.TXT");

  const ToolResult result = RunTool(dir_.path(), {"extract", "BANK.-0", "-C", "out"});
  // The refused names decide the exit code, even though OK.TXT and LINK.TXT are extracted.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("../ESCAPE.TX"));
  EXPECT_THAT(result.err, HasSubstr("\\x01")) << "control bytes are shown escaped";

  EXPECT_EQ(dir_.Read("outside.txt"), AsBytes("untouched")) << "the symbolic link was written through";
  // The link itself gives way to a regular file that holds the entry's bytes.
  EXPECT_FALSE(fs::is_symlink(dir_ / "out" / "LINK.TXT"));
  EXPECT_EQ(dir_.Read("out/LINK.TXT"), AsBytes("replaced"));
  EXPECT_EQ(dir_.Read("out/OK.TXT"), AsBytes("fine"));
  EXPECT_EQ(Listing(dir_ / "out"), (std::set<std::string>{"OK.TXT", "LINK.TXT", "SUB"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "out" / "SUB"));
  // Listing the parent directory catches ../ESCAPE.TX, which would land here.
  EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"BANK.-0", "out", "outside.txt"}));
  EXPECT_FALSE(fs::exists("/tmp/ABS.TXT"));

  // Asked for by name, a hostile entry is refused the same way.
  const ToolResult named = RunTool(dir_.path(), {"extract", "BANK.-0", "../escape.tx", "-C", "out"});
  EXPECT_EQ(named.exit_code, 1);
  EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"BANK.-0", "out", "outside.txt"}));
}

TEST_F(BankTool, AnInputThatIsNoFileOfSaneSizeIsRefusedWithItsPathAndWhy) {
  // A device that never ends, a directory, a file over the limit: each
  // command that reads a bank, and pack reading a file, says which input and
  // why, exit 1, and writes nothing.
  fs::create_directory(dir_ / "folder");
  {
    // The enclosing block closes the stream, so the file has its full size on disk before any
    // command reads it.
    std::ofstream big(dir_ / "big.bin", std::ios::binary);
    big.seekp(std::streamoff(16) << 20);
    big.put('\0');  // one byte over 16 MB, sparse
  }
  dir_.Write("a.txt", AsBytes("a"));
  // /dev/zero has no end and no useful file size, so the limit has to stop the reading itself. In
  // the last case a good a.txt comes first, and still no bank may appear.
  struct Case {
    std::vector<std::string> args;
    std::string path;
    std::string why;
  } cases[] = {
      {{"list", "/dev/zero"}, "/dev/zero", "larger than 16 MB"},
      {{"verify", "/dev/zero"}, "/dev/zero", "larger than 16 MB"},
      {{"cat", "/dev/zero", "A.TXT"}, "/dev/zero", "larger than 16 MB"},
      {{"extract", "/dev/zero", "-C", "out"}, "/dev/zero", "larger than 16 MB"},
      {{"list", "folder"}, "folder", "is a directory"},
      {{"list", "big.bin"}, "big.bin", "larger than 16 MB"},
      {{"pack", "NEW.-0", "folder"}, "folder", "is a directory"},
      {{"pack", "NEW.-0", "a.txt", "/dev/zero"}, "/dev/zero", "larger than 16 MB"},
  };
  fs::create_directory(dir_ / "out");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ToolResult result = RunTool(dir_.path(), c.args);
    EXPECT_EQ(result.exit_code, 1);
    // The whole message is compared: one line with the path as it was given and the reason, and no
    // usage text after it.
    EXPECT_EQ(result.err, "vorne-bank: " + c.path + ": " + c.why + "\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(dir_.Exists("NEW.-0"));
  EXPECT_TRUE(fs::is_empty(dir_ / "out"));
}

TEST_F(BankTool, UsageErrorsExitTwoAndHelpExitsZero) {
  dir_.Write("BANK.-0", test::MakeBank({{"A.TXT", AsBytes("a")}}));
  dir_.Write("a.txt", AsBytes("a"));
  // Covers missing and surplus operands, an unknown command, unknown options and options without
  // their value. 3000 is refused because it is not one of the dictionary sizes. The bank and a.txt
  // do exist, so the command line alone is at fault.
  const std::vector<std::vector<std::string>> usage_errors = {
      {},
      {"frobnicate"},
      {"list"},
      {"list", "BANK.-0", "BANK.-0"},
      {"verify"},
      {"cat", "BANK.-0"},
      {"cat", "BANK.-0", "A.TXT", "B.TXT"},
      {"extract"},
      {"extract", "BANK.-0", "-C"},
      {"extract", "BANK.-0", "--all"},
      {"pack", "NEW.-0"},
      {"pack", "NEW.-0", "a.txt", "--dict", "3000"},
      {"pack", "NEW.-0", "a.txt", "--dict"},
      {"pack", "NEW.-0", "a.txt", "--fast"},
  };
  for (const auto& args : usage_errors) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ToolResult result = RunTool(dir_.path(), args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_THAT(result.err, HasSubstr("usage: vorne-bank"));
  }
  // Several of the rejected pack commands name a good input file, so they must be turned down
  // before any output is created.
  EXPECT_FALSE(dir_.Exists("NEW.-0"));

  // Help goes to standard output with exit 0, while the usage text of an error goes to standard
  // error. In the last command --help follows a complete pack request and must win over it, so
  // NEW.-0 is checked once more below.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"list", "--help"}, {"verify", "--help"}, {"cat", "--help"}, {"extract", "--help"},
           {"pack", "--help"}, {"pack", "NEW.-0", "a.txt", "--help"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ToolResult result = RunTool(dir_.path(), args);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_THAT(result.out, testing::StartsWith("usage: vorne-bank"));
  }
  EXPECT_FALSE(dir_.Exists("NEW.-0"));

  const ToolResult missing = RunTool(dir_.path(), {"verify", "NOSUCH.-0"});
  EXPECT_EQ(missing.exit_code, 1) << "a bank that cannot be read is a failure, not a usage error";
  EXPECT_THAT(missing.err, HasSubstr("NOSUCH.-0"));
}

}  // namespace

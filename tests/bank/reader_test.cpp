/*
 * Tests how entries are read out of a bank, a file of packed entries laid one behind another. Pack
 * builds such a file in memory, a test writes it as VORNE.-0 into a scratch directory, and
 * OpenBankEntry looks the entry up by name and keeps it unpacked in VORNE.$$$ until CloseBankEntry
 * removes that file. In between, the read, seek and skip calls serve its bytes. The reader's state
 * sits in globals such as CurrentBank, EntrySize and BankEnd, so SetUp resets them, and some tests
 * call it again between scenarios. Refusals show as an exit code and a screen text, damage as a
 * line on standard error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "dcl/explode.h"
#include "support/bank_bytes.h"
#include "dcl/implode.h"
#include "frame/frame.h"
#include "storm_reference.h"
#include "support/support.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

struct Entry {
  std::string name;
  std::vector<uint8_t> data;
};

// Entries are joined with nothing between them, so a scan has to get from one header to the next
// by the packed size stored in it. The unpacked size goes to WriteEntry as a separate argument,
// which is what lets other tests state a size the stream does not have.
std::vector<uint8_t> Pack(const std::vector<Entry>& entries) {
  std::vector<uint8_t> bank;
  for (const auto& e : entries) {
    auto packed = dcl::Implode(e.data, dcl::LiteralMode::Binary, 1024);
    auto whole = test::WriteEntry(e.name, packed, int64_t(e.data.size()));
    bank.insert(bank.end(), whole.begin(), whole.end());
  }
  return bank;
}

class Reader : public ::testing::Test {
 protected:
  // Tests call this again by hand after a run that ended the program: it gives a new machine with
  // an empty screen and standard error, and clears the reader's globals. It leaves the files in
  // dir alone, so a bank written earlier is still there. CurrentBank is set last because
  // ResetState comes before it.
  void SetUp() override {
    m = test::FreshMachine(dir.path());
    frame::ResetState();
    bank::ResetState();
    bank::CurrentBank = "VORNE.-0";
  }
  // Takes the message from row 2, columns 2 to 79, of the emulated text screen and cuts the blanks
  // that pad the row, so that it can be compared whole.
  std::string AbortText() {
    std::string s;
    for (int c = 2; c < 80; ++c) s.push_back(char(m->video.TextChar(2, c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The 7-byte buffer makes an entry longer than that arrive in several reads, the last one
  // usually short: "hello" comes in one read of 5, 16384 bytes in 2340 full reads and one of 4.
  // The loop relies on BankEnd being set by the read that takes the last byte; otherwise it would
  // need one more, empty read.
  std::string ReadAll() {
    std::string s;
    uint8_t buffer[7];
    while (!bank::BankEnd) s.append(reinterpret_cast<char*>(buffer), bank::ReadBank(buffer, sizeof buffer));
    return s;
  }
  test::ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
};

TEST_F(Reader, FindsTheFirstEntryOfANameWhateverTheCaseOfTheRequest) {
  // The file is written in lower case while CurrentBank holds upper case, so the bank's own name
  // has to be found without regard to case too.
  dir.Write("vorne.-0", Pack({{"OTHER.TXT", Bytes("other")},
                              {"TERMINAL.PCX", Bytes("first")},
                              {"TERMINAL.PCX", Bytes("second")}}));
  bank::OpenBankEntry("terminal.pcx");
  EXPECT_EQ(bank::EntrySize, 5);
  EXPECT_FALSE(bank::BankEnd);
  EXPECT_EQ(ReadAll(), "first");
  // The temporary file takes the bank's name with the extension $$$, and it has to exist just as
  // long as the entry is open.
  EXPECT_TRUE(dir.Exists("VORNE.$$$"));
  bank::CloseBankEntry();
  EXPECT_FALSE(dir.Exists("VORNE.$$$"));
}

TEST_F(Reader, BankEndIsSetByTheReadThatTakesTheLastByte) {
  std::vector<uint8_t> data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  dir.Write("VORNE.-0", Pack({{"DATA.BIN", data}}));
  bank::OpenBankEntry("DATA.BIN");
  // 100 bytes in reads of 10: nine reads leave the flag clear at 90 bytes, and the tenth, although
  // it is a full read, sets it.
  uint8_t buffer[10];
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(bank::ReadBank(buffer, 10), 10);
    EXPECT_FALSE(bank::BankEnd);
  }
  EXPECT_EQ(bank::ReadBank(buffer, 10), 10);
  EXPECT_TRUE(bank::BankEnd);
  // Byte 99 holds 99 * 7 = 693, which is 181 in eight bits; checking the last byte shows that the
  // tenth read delivered the tail and not an older buffer.
  EXPECT_EQ(buffer[9], uint8_t(99 * 7));
  EXPECT_EQ(bank::ReadBank(buffer, 10), 0);
  EXPECT_TRUE(bank::BankEnd);

  bank::SeekBank(40);  // a seek keeps the flag the last read left
  EXPECT_TRUE(bank::BankEnd);
  EXPECT_EQ(bank::ReadBank(buffer, 4), 4);
  EXPECT_FALSE(bank::BankEnd);
  EXPECT_EQ(buffer[0], uint8_t(40 * 7));
  // The read of 4 moved the position from 40 to 44, so stepping back 4 must give byte 40 again:
  // 280, or 24 in eight bits.
  bank::SkipBank(-4);
  EXPECT_EQ(bank::ReadBank(buffer, 1), 1);
  EXPECT_EQ(buffer[0], uint8_t(40 * 7));
}

// A line ends at an LF. After a CR the next byte is dropped with it, so CR LF leaves no trace, a
// lone LF stays in the line, and a CR before another byte does not end the line. A line keeps at
// most 255 characters: of 300 x the other 45 are thrown away, not carried over, and the next line
// is END.
TEST_F(Reader, ReadBankLineFollowsTheCrAndLfRules) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;  // read until BankEnd
  } cases[] = {
      {"AB\r\nC", {"AB", "C"}},
      {"AB\nC", {"AB\n", "C"}},
      {"A\rXB\r\n", {"AB"}},  // a CR drops the byte after it
      {"", {std::string(1, '\0')}},
      {std::string(300, 'x') + "\r\nEND", {std::string(255, 'x'), "END"}},
  };
  for (const auto& c : cases) {
    dir.Write("VORNE.-0", Pack({{"T.TXT", Bytes(c.data)}}));
    bank::OpenBankEntry("T.TXT");
    std::vector<std::string> lines;
    std::string line;
    while (!bank::BankEnd) {
      bank::ReadBankLine(line);
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines) << c.data.size();
    bank::ReadBankLine(line);
    EXPECT_EQ(line, "");  // once at the end, lines are empty
    bank::CloseBankEntry();
  }
}

// Each refusal ends the emulated program with 255, and the screen text tells the cases apart. The
// number in parentheses after a file error is the DOS error; a name that is not in the bank has
// none.
TEST_F(Reader, AMissingBankOrEntryEndsTheProgramWith255) {
  EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("LUMATIX.PCX"); }), 255);
  EXPECT_EQ(AbortText(), "Aborted: (255) VORNE.-0 bank does not exist. (2)");

  SetUp();
  // The bank exists but has no entries, so the search fails instead of the opening. The message
  // shows the name in upper case, the form the request is searched in.
  dir.Write("VORNE.-0", std::vector<uint8_t>{});
  EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("font-d.fnt"); }), 255);
  EXPECT_EQ(AbortText(), "Aborted: (255) File not found in bank: FONT-D.FNT");

  SetUp();
  dir.Write("VORNE.-0", Pack({{"A.TXT", Bytes("a")}, {"lower.txt", Bytes("b")}}));
  EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("lower.txt"); }), 255);  // only upper-case names are found

  SetUp();
  // The bank from the step before is still in place. The request is 12 characters long, the most a
  // name field holds, and starts with the stored A.TXT, so a comparison of the stored length alone
  // would wrongly accept it.
  EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("A.TXT.LONGER"); }), 255);
}

TEST_F(Reader, AReadOnlyBankIsRead) {
  dir.Write("VORNE.-0", Pack({{"A.TXT", Bytes("hello")}}));
  ::chmod((dir / "VORNE.-0").c_str(), 0444);
  // With mode 0444 an attempt to open the bank for reading and writing would be refused; the
  // reader has to ask for reading only.
  bank::OpenBankEntry("A.TXT");
  EXPECT_EQ(ReadAll(), "hello");
}

TEST_F(Reader, TheScanStepsOverJunkHeadersAndEndsOnlyWhereItsStepWouldGoWrong) {
  // A junk entry in front of the wanted one, one field of its header spoilt.
  struct Case {
    const char* what;
    // In the header the name length is at 5, the name at 6 to 17, the packed size at 18 to 21 and
    // the unpacked size at 22 to 25, both sizes with the low byte first.
    int offset;  // into the junk entry's header
    std::vector<uint8_t> bytes;
    // The scan needs the packed size alone to find the next header. A bad name length or unpacked
    // size therefore costs just that entry, while a packed size that is negative or leads past the
    // end (0x70000000) ends the search.
    bool reached;  // whether GOOD.TXT behind it is still found
  } cases[] = {
      {"name length over 12", 5, {13}, true},
      {"name length 255", 5, {255}, true},
      {"negative unpacked size", 22, {0xFF, 0xFF, 0xFF, 0xFF}, true},
      {"negative packed size", 18, {0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"packed size past the end", 18, {0x00, 0x00, 0x00, 0x70}, false},
  };
  for (const auto& c : cases) {
    SetUp();
    // A sound entry goes first, so the spoilt header is met in the middle of the scan and not at
    // the start of the file.
    auto bank = Pack({{"FIRST.TXT", Bytes("1")}});
    auto junk = Pack({{"JUNK.BIN", Bytes("junk")}});
    std::copy(c.bytes.begin(), c.bytes.end(), junk.begin() + c.offset);
    bank.insert(bank.end(), junk.begin(), junk.end());
    auto good = Pack({{"GOOD.TXT", Bytes("good")}});
    bank.insert(bank.end(), good.begin(), good.end());
    dir.Write("VORNE.-0", bank);
    if (c.reached) {
      // ExitCodeOf gives -1 when the call returned without ending the program.
      EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("GOOD.TXT"); }), -1) << c.what;
      EXPECT_EQ(ReadAll(), "good") << c.what;
    } else {
      EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("GOOD.TXT"); }), 255) << c.what;
      EXPECT_EQ(AbortText(), "Aborted: (255) File not found in bank: GOOD.TXT") << c.what;
    }
    bank::CloseBankEntry();
  }
  SetUp();
  auto cut = Pack({{"FIRST.TXT", Bytes("1")}});
  auto good = Pack({{"GOOD.TXT", Bytes("good")}});
  // The 20 bytes still hold the complete name field, up to byte 17, but not all of the sizes, so a
  // matching name in an incomplete header must not count as found.
  cut.insert(cut.end(), good.begin(), good.begin() + 20);  // a header cut short
  dir.Write("VORNE.-0", cut);
  EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("GOOD.TXT"); }), 255);
  EXPECT_EQ(AbortText(), "Aborted: (255) File not found in bank: GOOD.TXT");
}

TEST_F(Reader, AMatchingHeaderIsTakenBeforeItsSizesAreLookedAt) {
  // The name is compared before the step: a packed size that runs past the
  // end still unpacks what the file holds, and a 13-byte name length never
  // matches a 13-character request.
  auto past_end = Pack({{"GOOD.TXT", Bytes("good")}});
  // This is the top byte of the packed size, the same value that stops the scan when it stands in
  // an entry that has to be stepped over.
  past_end[21] = 0x70;
  dir.Write("VORNE.-0", past_end);
  bank::OpenBankEntry("GOOD.TXT");
  EXPECT_EQ(ReadAll(), "good");
  bank::CloseBankEntry();

  SetUp();
  auto long_name = Pack({{"ABCDEFGH.TXT", Bytes("x")}});
  long_name[5] = 13;
  long_name[18] = 'Z';  // the 13th "name" byte is the packed size's first
  dir.Write("VORNE.-0", long_name);
  EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("ABCDEFGH.TXTZ"); }), 255);
  EXPECT_EQ(AbortText(), "Aborted: (255) File not found in bank: ABCDEFGH.TXTZ");

  SetUp();
  auto negative = Pack({{"NEG.TXT", Bytes("neg")}});
  negative[22] = negative[23] = negative[24] = negative[25] = 0xFF;  // the first of its name wins
  auto other = Pack({{"NEG.TXT", Bytes("later")}});
  negative.insert(negative.end(), other.begin(), other.end());
  dir.Write("VORNE.-0", negative);
  // A negative unpacked size holds nothing: an empty entry, named as damaged.
  EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("NEG.TXT"); }), -1);
  // This -1 is the unpacked size from the header, passed on as it stands; the -1 above means that
  // the program went on.
  EXPECT_EQ(bank::EntrySize, -1);
  EXPECT_EQ(ReadAll(), "");
  EXPECT_EQ(std::filesystem::file_size(dir / "VORNE.$$$"), 0u);
  EXPECT_NE(m->standard_error().find("Entry NEG.TXT in bank VORNE.-0 is damaged"), std::string::npos)
      << m->standard_error();
}

TEST_F(Reader, AStreamThatGivesExactlyTheStatedBytesIsServedWhateverTheDecoderSays) {
  std::vector<uint8_t> data;
  // The 23-character phrase repeats, and the XOR value rises by one every 301 bytes, from 0 to 9,
  // so the data gives long matches that have to start afresh several times.
  for (int i = 0; i < 3000; ++i) data.push_back(uint8_t("served despite the end "[i % 23] ^ (i / 301)));
  auto packed = dcl::Implode(data, dcl::LiteralMode::Binary, 2048);
  // The shortest prefix that still decodes to every byte: only the end code
  // (and nothing the output needs) is cut off.
  size_t keep = packed.size();
  // Cuts one byte more each round, starting with the last one, and stops at the first prefix that
  // loses output. The two header bytes are always kept.
  for (size_t n = packed.size(); n-- > 2;) {
    std::vector<uint8_t> out;
    auto result = dcl::Explode(std::span(packed).first(n), out);
    if (out != data) break;
    // Without its end code a prefix must not decode as Ok; if it did, the case below would not
    // test a decoder that complains.
    ASSERT_NE(result, dcl::ExplodeResult::Ok);
    keep = n;
  }
  // At least one byte must have come off, or the first case would be an intact stream.
  ASSERT_LT(keep, packed.size());
  struct Case {
    const char* what;
    std::vector<uint8_t> packed;
    std::vector<uint8_t> unpacked;
  } cases[] = {
      {"end code cut off", std::vector<uint8_t>(packed.begin(), packed.begin() + long(keep)), data},
      {"no data at all", {}, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    dir.Write("VORNE.-0", test::WriteEntry("CUT.DAT", c.packed, int64_t(c.unpacked.size())));
    EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("CUT.DAT"); }), -1) << c.what;
    EXPECT_EQ(bank::EntrySize, int32_t(c.unpacked.size())) << c.what;
    std::string all = ReadAll();
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.end()), c.unpacked) << c.what;
    EXPECT_EQ(m->standard_error(), "") << c.what;  // not damaged
    bank::CloseBankEntry();
  }
}

TEST_F(Reader, ADamagedEntryIsServedAsFarAsItWasDecodedAndNamedOnceOnStandardError) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 3000; ++i) data.push_back(uint8_t(i * 7 + i / 100));
  auto packed = dcl::Implode(data, dcl::LiteralMode::Binary, 1024);
  auto bad_dictionary = packed;
  // The second byte of a stream gives the dictionary size; 9 is refused before a token is decoded,
  // so nothing is served.
  bad_dictionary[1] = 9;
  struct Case {
    const char* what;
    std::vector<uint8_t> packed;
    int64_t stated;
    // 0 stands for no exact count: the check then asks just for a prefix of the data that is
    // shorter than the whole.
    size_t served;  // the first `served` bytes of data
    const char* why;
  } cases[] = {
      {"one byte more stated than the stream gives", packed, 3001, 3000, "shorter than its header says"},
      {"the stream cut inside a code", std::vector<uint8_t>(packed.begin(), packed.begin() + long(packed.size() / 2) + 1),
       3000, 0, ""},
      {"an impossible dictionary size", bad_dictionary, 3000, 0, "dictionary"},
      {"one byte less stated than the stream gives", packed, 2999, 2999, "longer than its header says"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the names CUT.DAT and VORNE.-0 and each expects its message, so the memory
    // of what was already reported must not outlive SetUp.
    SetUp();
    dir.Write("VORNE.-0", test::WriteEntry("CUT.DAT", c.packed, c.stated));
    EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("cut.dat"); }), -1) << AbortText();
    EXPECT_EQ(bank::EntrySize, int32_t(c.stated));
    std::string all = ReadAll();
    if (c.served) {
      EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.end()), std::vector<uint8_t>(data.begin(), data.begin() + long(c.served)));
    } else {
      // Cut inside a code: what came before the cut, and no more than that.
      EXPECT_LT(all.size(), data.size());
      EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.end()), std::vector<uint8_t>(data.begin(), data.begin() + long(all.size())));
    }
    EXPECT_TRUE(bank::BankEnd);
    const std::string& err = m->standard_error();
    // rfind with position 0 tests for a beginning. The message uses the stored upper-case name,
    // although the request was in lower case.
    EXPECT_EQ(err.rfind("Entry CUT.DAT in bank VORNE.-0 is damaged (", 0), 0u) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_NE(err.find(" of " + std::to_string(c.stated) + " bytes served."), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    bank::CloseBankEntry();
    EXPECT_FALSE(dir.Exists("VORNE.$$$"));

    // Opened again in the same run, through the bank's other spelling:
    // served the same, named no more.
    bank::CurrentBank = "vorne.-0";
    bank::OpenBankEntry("CUT.DAT");
    EXPECT_EQ(ReadAll(), all);
    EXPECT_EQ(m->standard_error(), err);
    bank::CloseBankEntry();
  }

  // A stored name reaches standard error escaped.
  SetUp();
  // Written raw, these bytes would be a terminal's command to clear the screen. The request has a
  // small j, which shows that names with control bytes are matched by the same upper-casing rule.
  dir.Write("VORNE.-0", test::WriteEntry("\x1B[2J.TXT", packed, 3001));
  bank::OpenBankEntry("\x1B[2j.txt");
  EXPECT_EQ(m->standard_error().rfind("Entry \\x1B[2J.TXT in bank VORNE.-0 is damaged (", 0), 0u)
      << m->standard_error();
}

TEST_F(Reader, NothingPastTheHeadersSizeIsDecodedIntoTheTemporaryFile) {
  // Four megabytes of one byte pack into some 20 KB; the header says 16 KB.
  const std::vector<uint8_t> data(4u << 20, 0x5A);
  auto packed = dcl::Implode(data, dcl::LiteralMode::Binary, 4096);
  ASSERT_LT(packed.size(), data.size() / 150);
  dir.Write("VORNE.-0", test::WriteEntry("HUGE.DAT", packed, 16384));
  bank::OpenBankEntry("HUGE.DAT");
  // The size on disk is checked as well as the bytes read, because decoding everything and hiding
  // the surplus would give the same ReadAll result.
  EXPECT_EQ(std::filesystem::file_size(dir / "VORNE.$$$"), 16384u);
  EXPECT_EQ(ReadAll(), std::string(16384, 0x5A));
  EXPECT_NE(m->standard_error().find("is damaged (longer than its header says); 16384 of 16384 bytes served."),
            std::string::npos)
      << m->standard_error();
}

TEST_F(Reader, AStaleTemporaryFileThatIsALinkIsReplacedNotWrittenThrough) {
  // Left by a killed run, or planted: a symbolic link or a second hard link
  // of the temporary file's name. The entry is unpacked into a new file of
  // that name and the file the link led to keeps its bytes.
  for (bool symbolic : {true, false}) {
    SetUp();
    dir.Write("VORNE.-0", Pack({{"A.TXT", Bytes("hello")}}));
    test::ScratchDir outside;
    outside.Write("TARGET", "keep");
    // The hard link is spelled Vorne.$$$, so the old file has to be found and removed without
    // regard to case; otherwise two temporary files would lie side by side.
    if (symbolic)
      std::filesystem::create_symlink(outside / "TARGET", dir / "VORNE.$$$");
    else
      std::filesystem::create_hard_link(outside / "TARGET", dir / "Vorne.$$$");
    EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("A.TXT"); }), -1) << symbolic;
    EXPECT_EQ(ReadAll(), "hello") << symbolic;
    bank::CloseBankEntry();
    EXPECT_EQ(outside.Read("TARGET"), Bytes("keep")) << symbolic;
    EXPECT_FALSE(dir.Exists("VORNE.$$$") || dir.Exists("Vorne.$$$")) << symbolic;
  }
}

TEST_F(Reader, ATemporaryFileThatCannotBeWrittenEndsWithItsDosError) {
  dir.Write("VORNE.-0", Pack({{"A.TXT", Bytes("hello")}}));
  ::chmod(dir.path().c_str(), 0555);
  EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("A.TXT"); }), 255);
  ::chmod(dir.path().c_str(), 0755);
  // The directory is made read-only and not the bank, so the entry is found first and the failure
  // comes from creating the temporary file, with DOS error 5.
  EXPECT_EQ(AbortText(), "Aborted: (255) VORNE.$$$ cannot be created. (5)");
}

TEST_F(Reader, TheWorkAreaIsGivenBackAfterEachUnpacking) {
  dir.Write("VORNE.-0", Pack({{"A.TXT", Bytes("hello")}}));
  uint32_t free_before = m->heap.TotalFree();
  bank::OpenBankEntry("A.TXT");
  // Measured while the entry is still open: the work area is needed during unpacking alone, since
  // the reads are served from the temporary file.
  EXPECT_EQ(m->heap.TotalFree(), free_before);
  machine::Options small;
  // 32 KB are 32768 bytes, 2488 fewer than needed. The machine is made directly here because SetUp
  // takes no options.
  small.heap_kb = 32;  // too small for the 35256-byte work area
  m = test::FreshMachine(dir.path(), {}, small);
  EXPECT_EQ(test::ExitCodeOf([] { bank::OpenBankEntry("A.TXT"); }), 203);
}

TEST_F(Reader, EntriesPackedInEveryModeAndDictionaryAreRead) {
  std::vector<uint8_t> data;
  // The 20-character phrase is shifted by one every 997 bytes, up to 20 at the end, so the matches
  // break off at intervals and the later letters leave the ASCII range, which ASCII mode must
  // carry too.
  for (int i = 0; i < 20000; ++i) data.push_back(uint8_t("the quick brown fox "[i % 20] + (i / 997)));
  for (auto mode : {dcl::LiteralMode::Binary, dcl::LiteralMode::Ascii}) {
    for (unsigned dict : {1024u, 2048u, 4096u}) {
      auto entry = test::WriteEntry("BIG.DAT", dcl::Implode(data, mode, dict), int64_t(data.size()));
      dir.Write("VORNE.-0", entry);
      bank::OpenBankEntry("BIG.DAT");
      std::string all = ReadAll();
      EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.end()), data) << dict;
      bank::CloseBankEntry();
    }
  }
}

TEST_F(Reader, EntriesPackedByStormLibAreRead) {
  // An independent encoder's streams, in a bank beside one of ours.
  std::vector<uint8_t> data;
  // Of every 251 bytes the first 120 are text that packs well and the other 131 a changing
  // pattern, so both matches and literals occur in number.
  for (int i = 0; i < 9000; ++i) data.push_back(uint8_t(i % 251 < 120 ? "text, text and more text "[i % 25] : i * 13));
  std::vector<char> work;
  for (unsigned mode : {0u, 1u}) {
    for (unsigned dict : {1024u, 2048u, 4096u}) {
      // Our entry stands first, so the reader has to step over it by its packed size before it
      // meets the other encoder's stream.
      auto bank = Pack({{"OURS.DAT", Bytes("ours")}});
      auto theirs = test::WriteEntry("THEIRS.DAT", storm::Implode(data, mode, dict, work), int64_t(data.size()));
      bank.insert(bank.end(), theirs.begin(), theirs.end());
      dir.Write("VORNE.-0", bank);
      bank::OpenBankEntry("theirs.dat");
      std::string all = ReadAll();
      EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.end()), data) << mode << " " << dict;
      bank::CloseBankEntry();
    }
  }
}

}  // namespace

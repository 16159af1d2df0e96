/*
 * Checks number conversion, argument lookup, the clean-up chain, the stop screens and the heap
 * blocks against a simulated machine. Most tests call Start for a new machine and a reset frame
 * state, run one operation and then look at text memory, the exit code, standard error or raw
 * memory words. Code that ends the program runs inside test::ExitCodeOf, which hands back the exit
 * code so the test can go on. A test that calls Start again gets an empty heap and screen in place
 * of the used ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "bank/fatal.h"
#include "formats/module.h"
#include "frame/frame.h"
#include "hardware/memory.h"
#include "hardware/video_bios.h"
#include "support/support.h"

namespace {

// The whole text must be a number or the result is 0: leading blanks are skipped, but a trailing
// blank or letter spoils it. Decimals must fit 32 signed bits, while hex after $ may use all 32,
// so $FFFFFFFF is -1.
TEST(TextToInt, ReadsAsTheRuntimeDoes) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"0", 0},          {"42", 42},        {"  17", 17},       {"-5", -5},
      {"+8", 8},         {"$1F", 31},       {"$ff", 255},       {"-$10", -16},
      {"$FFFFFFFF", -1}, {"2147483647", 2147483647},            {"-2147483648", INT32_MIN},
      {"2147483648", 0}, {"$100000000", 0}, {"", 0},            {"   ", 0},
      {"-", 0},          {"$", 0},          {"12 ", 0},         {"1x", 0},
      {"0x10", 0},       {"99999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(frame::TextToInt(c.text), c.value) << '"' << c.text << '"';
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int either.
  EXPECT_EQ(frame::IntToText(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(frame::IntToText(255), "255");
}

class Frame : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args = {}) {
    m = test::FreshMachine(dir.path(), std::move(args));
    frame::ResetState();
  }
  std::string TextRow(int row, int from, int count) {
    std::string s;
    for (int c = from; c < from + count; ++c) s.push_back(char(m->video.TextChar(row, c)));
    return s;
  }
  // Declared before m, so the machine is destroyed first, while its directory still exists.
  test::ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
};

// The argument's letters are folded before the compare, so -rUn matches. A longer, shorter or
// differently prefixed argument does not, and the match may stand anywhere in the list.
TEST_F(Frame, HasArgumentComparesWholeArgumentsUpperCasingAToZ) {
  Start({"x", "-run", "y"});
  EXPECT_TRUE(frame::HasArgument("-RUN"));
  for (const char* arg : {"-RUNX", "RUN", "-RU", "--RUN"}) {
    Start({arg});
    EXPECT_FALSE(frame::HasArgument("-RUN")) << arg;
  }
  Start({"-rUn"});
  EXPECT_TRUE(frame::HasArgument("-RUN"));
}

namespace chain {
// Clean-ups are plain functions without captures, so they record their order in this shared
// string; the test clears it first.
std::string order;
void First() { order += "1"; }
void Second() {
  order += "2";
  // Ending the program from inside a clean-up must not break off the chain: First still runs after
  // this, and 255 replaces the code 6 set at the start.
  frame::EndProgram(255);  // a clean-up may set another exit code
}
void Third() { order += "3"; }
}  // namespace chain

TEST_F(Frame, TheCleanUpChainRunsLastAddedFirstAndMayChangeTheCode) {
  Start();
  chain::order.clear();
  frame::AddCleanup(chain::First);
  frame::AddCleanup(chain::Second);
  frame::AddCleanup(chain::Third);
  frame::ExitCode = 6;
  frame::RunCleanupChain();
  EXPECT_EQ(chain::order, "321");
  EXPECT_EQ(frame::ExitCode, 255);
}

TEST_F(Frame, AbortShowsItsLineFromRowTwoColumnTwoInBrightWhite) {
  Start();
  // Starts in graphics mode so that finding mode 3 afterwards proves that Abort switched it.
  hw::SetVideoMode(0x13);
  EXPECT_EQ(test::ExitCodeOf([] { bank::Abort(255, "File not found in bank: X"); }), 255);
  EXPECT_EQ(m->video.mode(), 3);
  const std::string text = "Aborted: (255) File not found in bank: X";
  EXPECT_EQ(TextRow(2, 2, int(text.size())), text);
  EXPECT_EQ(m->video.TextChar(2, 1), ' ');
  EXPECT_EQ(m->video.TextChar(2, 2 + int(text.size())), ' ');
  EXPECT_EQ(m->video.TextAttribute(2, 2), 0x0F);
  EXPECT_EQ(m->video.TextAttribute(2, 1), 0x07);
  // The line goes straight into text memory and leaves the cursor alone; the five line ends
  // written after the mode change bring it from row 0 to row 5.
  EXPECT_EQ(m->video.cursor_row(), 5);
  EXPECT_EQ(m->video.cursor_column(), 0);
}

TEST_F(Frame, AbortKeepsTheTrailingBlankAndCutsTheTextAt255) {
  Start();
  EXPECT_EQ(test::ExitCodeOf([] { bank::Abort(7, ""); }), 7);
  EXPECT_EQ(TextRow(2, 2, 12), "Aborted: (7)");
  // "Aborted: (7)" fills columns 2 to 13. The blank that parts it from the empty message is at
  // column 14, and only its attribute tells it from an unwritten cell.
  EXPECT_EQ(m->video.TextAttribute(2, 14), 0x0F);  // the blank after ")"
  Start();
  // "Aborted: (255) " takes 15 characters, so 240 of the 300 letters are kept.
  test::ExitCodeOf([] { bank::Abort(255, std::string(300, 'm')); });
  // 255 characters from cell 162: the last lands at cell 416 (row 5, column 16),
  // running on over the row ends.
  EXPECT_EQ(m->video.TextChar(5, 16), 'm');
  EXPECT_EQ(m->video.TextAttribute(5, 16), 0x0F);
  EXPECT_EQ(m->video.TextChar(5, 17), ' ');
  EXPECT_EQ(m->video.TextAttribute(5, 17), 0x07);
}

TEST_F(Frame, FatalErrorWritesAtTheTopLeftAndEndsWith255) {
  Start();
  EXPECT_EQ(test::ExitCodeOf([] { bank::FatalError("Not enough memory to load font file."); }), 255);
  const std::string text = "Fatal Error : Not enough memory to load font file.";
  EXPECT_EQ(TextRow(0, 0, int(text.size())), text);
  // Attribute 07h shows that this text, unlike Abort's, takes the screen's normal colour.
  EXPECT_EQ(m->video.TextAttribute(0, 0), 0x07);
  EXPECT_EQ(m->video.cursor_column(), text.size());
}

TEST_F(Frame, ParagraphBlocksRecordTheirAllocationBelowTheData) {
  Start();
  for (uint32_t skew : {0u, 8u}) {
    Start();
    // The blocks are tested from a 16-byte boundary and from 8 bytes past one. Both leave at least
    // 8 bytes below the data, enough for the 6 bytes of the record.
    if (skew) frame::GetMem(8);  // puts the next allocation at an odd granule
    // Must be read before the allocation, as it is the address the block is expected to record.
    uint32_t heap_at = m->heap.Mark();
    uint16_t handle = bank::AllocParagraphs(3);
    EXPECT_EQ(uint32_t(handle) * 16, (heap_at / 16 + 1) * 16) << skew;  // first boundary strictly above
    EXPECT_EQ(hw::PeekWord(uint16_t(handle - 1), 14), 64);  // (n + 1) x 16
    // The last three words of the paragraph below the data are the allocation's offset, its
    // segment and its size. Freeing needs them, since the data starts above the allocated address.
    uint32_t recorded = hw::PhysicalAddress(hw::PeekWord(uint16_t(handle - 1), 12), hw::PeekWord(uint16_t(handle - 1), 10));
    EXPECT_EQ(recorded, heap_at);
    EXPECT_GE(m->heap.Mark(), uint32_t(handle) * 16 + 48);  // the data area holds what was asked for
  }
  uint16_t handle = 0x1234;
  EXPECT_TRUE(bank::AllocBlock(handle, 100));
  // 100 bytes asked for plus 16 for the alignment and the record.
  EXPECT_EQ(bank::BlockAllocationSize(handle), 116);
}

TEST_F(Frame, AllocBlockTestsAgainstTheTotalFreeMemory) {
  machine::Options small;
  small.heap_kb = 1;
  m = test::FreshMachine(dir.path(), {}, small);
  frame::ResetState();
  uint16_t handle = 0x4321;
  EXPECT_FALSE(bank::AllocBlock(handle, 1025));
  // A refusal leaves the caller's handle as it was.
  EXPECT_EQ(handle, 0x4321);
  // Enough in total but split in two: the request itself then fails.
  auto a = frame::GetMem(504);
  // These 8 bytes keep the free areas apart: freeing the first block leaves 504 + 512 = 1016 bytes
  // in all, which passes the test for 600, but no single piece holds 600 + 16.
  frame::GetMem(8);
  frame::FreeMem(a, 504);
  EXPECT_EQ(test::ExitCodeOf([&] { bank::AllocBlock(handle, 600); }), 203);
  EXPECT_NE(m->standard_error().find("Runtime error 203"), std::string::npos);
}

TEST_F(Frame, SizesBeyondSixteenBitsEndWithTheOutOfMemoryStop) {
  Start();
  // (4095 + 1) x 16 is 65536, one more than 16 bits hold, and 65520 + 16 is the same. 4094
  // paragraphs need 65520 bytes and still fit.
  EXPECT_EQ(test::ExitCodeOf([] { bank::AllocParagraphs(4095); }), 203);
  uint16_t handle = 0;
  EXPECT_EQ(test::ExitCodeOf([&] { bank::AllocBlock(handle, 65520); }), 203);
  EXPECT_NE(bank::AllocParagraphs(4094), 0);
}

// The stored module's limits are the largest paragraph blocks there are:
// the longest sample's block and the most patterns' block are given, a
// sample one byte longer would end with the out-of-memory stop.
TEST_F(Frame, TheModuleLimitsAreTheLargestParagraphBlocks) {
  Start();
  EXPECT_NE(bank::AllocParagraphs(uint16_t(formats::kMaxSampleLength / 16 + 1)), 0);
  EXPECT_NE(bank::AllocParagraphs(uint16_t(formats::kMaxPatterns * formats::kPatternBytes / 16)), 0);
  EXPECT_NE(bank::AllocParagraphs(uint16_t(formats::kMaxBlockParagraphs)), 0);
  // One byte more reaches the next multiple of 16, so the quotient rises and the block needs a
  // paragraph beyond the limit.
  EXPECT_EQ(test::ExitCodeOf([] { bank::AllocParagraphs(uint16_t((formats::kMaxSampleLength + 1) / 16 + 1)); }), 203);
}

TEST_F(Frame, AnAllocationTooLargeForTheHeapEndsWith203) {
  Start();
  // GetMem takes this size in full, so here it is the heap that runs out and not a 16-bit size.
  EXPECT_EQ(test::ExitCodeOf([] { frame::GetMem(600 * 1024); }), 203);
  EXPECT_EQ(m->standard_error(), "Runtime error 203: heap overflow.\n");
}

}  // namespace

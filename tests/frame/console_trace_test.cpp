// The trace shows the texts the program's stops write and the video BIOS
// calls around them, as it shows every other BIOS and DOS call.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bank/fatal.h"
#include "frame/frame.h"
#include "hardware/video_bios.h"
#include "input/input.h"
#include "support/support.h"

namespace {

// The trace's lines of the BIOS, DOS and driver calls, without their times.
std::vector<std::string> CallsOf(const std::function<void(machine::Machine&)>& body) {
  // Declared outside the inner block because the trace is read from this directory after the
  // machine is gone.
  test::ScratchDir dir;
  machine::Options options;
  options.trace_path = (dir / "run.trace").string();
  {
    auto m = test::FreshMachine(dir.path(), {"-RUN"}, options);
    // The frame and input state live outside the machine, so a new machine alone would not clear
    // what the case before left there.
    frame::ResetState();
    input::ResetState();
    body(*m);
    // Run while the machine still exists, so that clean-ups the body registered can use it and
    // their video calls are traced too.
    frame::RunCleanupChain();
  }
  std::ifstream in(dir / "run.trace");
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    // Drops the first word, the time. On a line without a blank, find gives npos and npos + 1 is
    // 0, so the line stays whole.
    std::string call = line.substr(line.find(' ') + 1);
    if (call.rfind("int 10 ", 0) == 0 || call.rfind("dos console ", 0) == 0) calls.push_back(call);
  }
  return calls;
}

TEST(ConsoleTrace, EveryStopsTextAndItsVideoCallsAreInTheTrace) {
  struct Case {
    const char* what;
    std::function<void(machine::Machine&)> body;
    std::vector<std::string> calls;
  };
  // The lists are compared whole, so a missing, extra or reordered call fails. In the string call,
  // cx is the length (20h = 32 characters) and the low byte of bx the attribute; the two teletype
  // calls after it write the carriage return and the line feed.
  const std::vector<Case> cases = {
      {"Abort: the mode, then its five blank lines (its text goes straight into the text memory)",
       [](machine::Machine&) { test::ExitCodeOf([] { bank::Abort(255, "File not found in bank: X"); }); },
       {"int 10 ax=0003", R"(dos console "\r\n\r\n\r\n\r\n\r\n")"}},
      {"FatalError",
       [](machine::Machine&) { test::ExitCodeOf([] { bank::FatalError("Not enough memory to load \"font\"."); }); },
       {"int 10 ax=0003", R"(dos console "Fatal Error : Not enough memory to load \"font\".")"}},
      {"the emergency exit, in bright white from the top-left corner",
       [](machine::Machine& m) {
         input::InstallKeyboard();
         m.keyboard.Press(0x38, false);
         m.keyboard.Press(0x10, false);
         try {
           // The exit is expected while these 50 ms of machine time pass, so only this call stands
           // in the try.
           m.AdvanceTo(m.now_ns() + 50'000'000);
         } catch (const frame::ProgramEnd& end) {
           // Swallowing the exception lets CallsOf go on to the clean-up chain with the code set,
           // as at a real end of the program.
           frame::ExitCode = end.code;
         }
       },
       {"int 10 ax=0003", R"(int 10 ax=1301 bx=000f cx=0020 dx=0000 "Emergency exit by users request.")",
        "int 10 ax=0e0d", "int 10 ax=0e0a"}},
      {"the cursor query and a teletype character",
       [](machine::Machine&) {
         // dx holds the row in its high byte and the column in its low one, so row 5, column 3
         // shows as 0503.
         hw::SetCursor(5, 3);
         hw::GetCursor();
         hw::Teletype(0x9B);
       },
       {"int 10 ax=0200 dx=0503", "int 10 ax=0300 -> dx=0503", "int 10 ax=0e9b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(CallsOf(c.body), c.calls) << c.what;
}

TEST(ConsoleTrace, WriteStringGivesEachCharacterItsAttributeAndRunsOnPastTheRowEnd) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path());
  hw::SetVideoMode(0x03);
  // In 80 columns, 'a' and 'b' fill columns 78 and 79 of row 0 and 'c' goes to row 1, column 0.
  // The cursor ends just after it, and that next cell keeps attribute 07h.
  hw::WriteString(0, 78, 0x0F, "abc");
  EXPECT_EQ(m->video.TextChar(0, 79), 'b');
  EXPECT_EQ(m->video.TextChar(1, 0), 'c');
  EXPECT_EQ(m->video.TextAttribute(1, 0), 0x0F);
  EXPECT_EQ(m->video.TextAttribute(1, 1), 0x07);
  EXPECT_EQ(m->video.cursor_row(), 1);
  EXPECT_EQ(m->video.cursor_column(), 1);
}

}  // namespace

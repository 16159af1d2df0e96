// The host's option values: an empty one is no value, and every number is
// read by one strict reader (digits only), so neither a run without the file
// asked for nor a number read past a blank or a sign gets through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/dataset.h"
#include "support/support.h"

namespace {

std::optional<std::string> Parse(std::vector<std::string> args, host::HostOptions& options) {
  // Puts --headless before the options under test. The result is the error text, or empty when all
  // the options were accepted.
  args.insert(args.begin(), "--headless");
  return host::ParseOptions(args, options);
}

TEST(HostOptionValues, BadValuesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    // The start of the expected message, which names the option, so an error about some other
    // option does not pass.
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--wav", ""}, "--wav needs a file"},
      {{"--screenshot", ""}, "--screenshot needs a file"},
      {{"--trace", ""}, "--trace needs a file"},
      {{"--input", ""}, "--input needs a file"},
      {{"--dir", ""}, "--dir needs a directory"},
      {{"--heap-kb", ""}, "--heap-kb takes"},
      {{"--heap-kb", " 5"}, "--heap-kb takes"},
      {{"--heap-kb", "\t5"}, "--heap-kb takes"},
      {{"--heap-kb", "5 "}, "--heap-kb takes"},
      {{"--heap-kb", "+5"}, "--heap-kb takes"},
      {{"--heap-kb", "-5"}, "--heap-kb takes"},
      {{"--heap-kb", "0x5"}, "--heap-kb takes"},
      {{"--heap-kb", "5e1"}, "--heap-kb takes"},
      {{"--heap-kb", "99999999999999999999999"}, "--heap-kb takes"},
      {{"--sb-irq", " 7"}, "--sb-irq takes"},
      {{"--sb-irq", "+7"}, "--sb-irq takes"},
      {{"--sb-irq", "7\n"}, "--sb-irq takes"},
      {{"--sb-port", " 220"}, "--sb-port takes"},
      {{"--sb-port", "+220"}, "--sb-port takes"},
      {{"--sb-port", "-220"}, "--sb-port takes"},
      {{"--sb-port", "0x"}, "--sb-port takes"},
      {{"--sb-port", "0x 220"}, "--sb-port takes"},
      {{"--sb-port", "220h"}, "--sb-port takes"},
      {{"--scale", " 2"}, "--scale takes"},
      {{"--scale", "+2"}, "--scale takes"},
      {{"--max-seconds", " 5"}, "--max-seconds takes"},
  };
  for (const auto& c : cases) {
    // Fresh options for each case, so nothing parsed earlier carries over.
    host::HostOptions options;
    auto error = Parse(c.args, options);
    ASSERT_TRUE(error) << c.args[0] << " '" << c.args[1] << "'";
    // rfind with position 0 matches only at the start of the message.
    EXPECT_EQ(error->rfind(c.says, 0), 0u) << *error;
  }
}

TEST(HostOptionValues, NumbersInTheirRangeAreTaken) {
  host::HostOptions options;
  // An empty result means no error. The IRQ is decimal and may have a leading zero ("05" is 5),
  // while the port is hexadecimal with or without 0x: "0x240" here and "2A0" below.
  ASSERT_FALSE(Parse({"--heap-kb", "576", "--sb-irq", "05", "--sb-port", "0x240", "--scale", "16"}, options));
  EXPECT_EQ(options.machine.heap_kb, 576u);
  EXPECT_EQ(options.machine.sb_irq, 5);
  EXPECT_EQ(options.machine.sb_port, 0x240);
  EXPECT_EQ(options.scale, 16);
  // Parses into the same options again, so the later values must replace the earlier ones. A heap
  // of 1 KB is still accepted.
  ASSERT_FALSE(Parse({"--heap-kb", "1", "--sb-port", "2A0", "--sb-irq", "15"}, options));
  EXPECT_EQ(options.machine.heap_kb, 1u);
  EXPECT_EQ(options.machine.sb_port, 0x2A0);
  EXPECT_EQ(options.machine.sb_irq, 15);
}

TEST(HostOptionValues, AnEmptyFileOrDirectoryEndsTheRunWith64AndWritesNothing) {
  // It was taken as not given: the run went on to the idle time-out (100)
  // and the WAV, screenshot or trace asked for was never written.
  test::ScratchDir data;
  // One data set serves all the passes, since no run should get far enough to change it.
  test::MinimalDataSet().Install(data.path());
  for (const char* option : {"--wav", "--screenshot", "--trace", "--input", "--dir"}) {
    // An empty working directory for each option, so any file the run leaves there shows up.
    test::ScratchDir cwd;
    std::vector<std::string> args = {"--headless", "--max-seconds", "60", option, ""};
    // The other options get a valid data directory, which leaves the empty value as the only thing
    // to complain about. For --dir the empty value is itself the directory under test.
    if (std::string(option) != "--dir") args.insert(args.end(), {"--dir", data.path().string()});
    // What follows "--" goes to the program and not to the host.
    args.insert(args.end(), {"--", "-RUN"});
    auto r = test::RunExecutable(VORNE_MENU_PATH, args, 60, cwd.path());
    EXPECT_EQ(r.exit_code, 64) << option << "\n" << r.err;
    // "needs a" fits both wordings, "needs a file" and "needs a directory".
    EXPECT_NE(r.err.find(std::string(option) + " needs a"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path())) << option;
    // The program's own file would appear in the data directory, not in the working directory, so
    // it is looked for separately.
    EXPECT_FALSE(std::filesystem::exists(data / "VORNE.$$$")) << option << ": the program never ran";
  }
}

}  // namespace

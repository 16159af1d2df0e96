// vorne-bank's output that cannot be written: a listing, a verdict, an
// entry or a help text sent to a full disk is a failure, not exit 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dataset.h"
#include "support/support.h"

namespace {

// vorne-bank with its standard output on `device`.
test::RunResult RunInto(const std::string& device, const std::vector<std::string>& args) {
  std::vector<std::string> sh = {"-c", "exec \"$0\" \"$@\" > " + device, VORNE_BANK_PATH};
  sh.insert(sh.end(), args.begin(), args.end());
  return test::RunExecutable("/bin/sh", sh, 60);
}

TEST(BankToolOutput, AReportThatCannotBeWrittenEndsWithExit1) {
  test::ScratchDir dir;
  // A small entry, whose listing stays in the buffer to the end, and one
  // larger than any buffer, which fails as it is written.
  std::vector<uint8_t> large(200000);
  for (size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i * 7 + i / 251);
  dir.Write("T.-0", test::MakeBank({{"SMALL.TXT", {'h', 'i'}}, {"LARGE.BIN", large}}));
  const std::string bank = (dir / "T.-0").string();
  const std::vector<std::vector<std::string>> cases = {
      {"list", bank},        {"verify", bank},         {"cat", bank, "small.txt"}, {"cat", bank, "LARGE.BIN"},
      {"--help"},            {"list", "--help"},       {"help"},
  };
  for (const auto& args : cases) {
    const std::string what = args[0] + (args.size() > 2 ? " " + args[2] : args.size() > 1 ? " " + args[1] : "");
    const auto fine = RunInto("/dev/null", args);
    EXPECT_EQ(fine.exit_code, 0) << what << "\n" << fine.err;
    const auto full = RunInto("/dev/full", args);
    EXPECT_EQ(full.exit_code, 1) << what;
    EXPECT_NE(full.err.find("vorne-bank: standard output: No space left on device\n"), std::string::npos)
        << what << "\n" << full.err;
  }
}

}  // namespace

// vorne-setup's reports that cannot be written: the settings, the scores or
// the slots shown to a full disk are a failure, not exit 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dataset.h"
#include "support/support.h"

namespace {

test::RunResult RunInto(const std::string& device, const std::vector<std::string>& args) {
  // After `-c`, sh takes the next word as `$0`, so the tool's path lands there and `args` become
  // `"$@"`, unsplit; only `device` is shell text. `exec` makes the exit code the tool's own.
  std::vector<std::string> sh = {"-c", "exec \"$0\" \"$@\" > " + device, VORNE_SETUP_PATH};
  sh.insert(sh.end(), args.begin(), args.end());
  return test::RunExecutable("/bin/sh", sh, 60);
}

TEST(SetupOutput, AReportThatCannotBeWrittenEndsWithExit1) {
  test::ScratchDir dir;
  test::MinimalDataSet().Install(dir.path());
  const std::string d = dir.path().string();
  const std::vector<std::vector<std::string>> cases = {
      {"--dir", d, "show"}, {"--dir", d, "show", "--json"}, {"--dir", d, "scores"}, {"--dir", d, "slots"},
      {"--help"},
  };
  for (const auto& args : cases) {
    // `--help` stands alone; the others name their command third, so `{"--dir", d, "show",
    // "--json"}` gives "show --json".
    const std::string what = args.size() > 2 ? args[2] + (args.size() > 3 ? " " + args[3] : "") : args[0];
    // Success here ties the exit 1 below to the output device, not to the arguments or data.
    const auto fine = RunInto("/dev/null", args);
    EXPECT_EQ(fine.exit_code, 0) << what << "\n" << fine.err;
    // Every write to /dev/full fails with ENOSPC; stderr is not redirected, so the message can
    // still be read.
    const auto full = RunInto("/dev/full", args);
    EXPECT_EQ(full.exit_code, 1) << what;
    EXPECT_NE(full.err.find("vorne-setup: standard output: No space left on device\n"), std::string::npos)
        << what << "\n" << full.err;
  }
}

}  // namespace

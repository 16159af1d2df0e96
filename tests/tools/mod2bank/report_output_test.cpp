// vorne-mod2bank's report and the tools' help that cannot be written: a
// failure, not exit 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_tune.h"
#include "support/support.h"

namespace {

// The tool and its arguments travel as $0 and $@, so the shell neither splits nor expands them,
// while the device is pasted in unquoted and must be a plain path. exec puts the tool in the
// shell's place, which makes the exit code the tool's own.
test::RunResult RunInto(const char* tool, const std::string& device, const std::vector<std::string>& args) {
  std::vector<std::string> sh = {"-c", "exec \"$0\" \"$@\" > " + device, tool};
  sh.insert(sh.end(), args.begin(), args.end());
  return test::RunExecutable("/bin/sh", sh, 60);
}

TEST(ToolReports, AReportThatCannotBeWrittenEndsWithExit1) {
  test::ScratchDir dir;
  dir.Write("tune.mod", mod2bank::DemoTune());
  struct Case {
    const char* tool;
    const char* name;
    std::vector<std::string> args;
  };
  const std::string in = (dir / "tune.mod").string(), out = (dir / "tune.4md").string();
  const std::vector<Case> cases = {
      {VORNE_MOD2BANK_PATH, "vorne-mod2bank", {in, out}},
      {VORNE_MOD2BANK_PATH, "vorne-mod2bank", {"--help"}},
      {VORNE_DEMO_TUNE_PATH, "vorne-demo-tune", {"--help"}},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.name) + " " + c.args[0];
    const auto fine = RunInto(c.tool, "/dev/null", c.args);
    EXPECT_EQ(fine.exit_code, 0) << what << "\n" << fine.err;
    // A write to /dev/full fails with ENOSPC. The run into /dev/null before it showed that the
    // same arguments succeed, so the exit 1 comes from the output.
    const auto full = RunInto(c.tool, "/dev/full", c.args);
    EXPECT_EQ(full.exit_code, 1) << what;
    EXPECT_NE(full.err.find(std::string(c.name) + ": standard output: No space left on device\n"), std::string::npos)
        << what << "\n" << full.err;
  }
}

}  // namespace

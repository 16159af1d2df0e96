// Under a file-size limit (ulimit -f) a write fails as on a full disk: every
// program ends with its own failure, says so, and leaves no part of a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/demo_data.h"
#include "support/support.h"

namespace {

using testing::HasSubstr;

// Every file below `dir`, with its size and a digest of its bytes.
std::map<std::string, std::string> Files(const test::ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
    const auto bytes = dir.Read(name);
    files[name] = std::to_string(bytes.size()) + " bytes, digest " +
                  std::to_string(std::hash<std::string>{}(std::string(bytes.begin(), bytes.end())));
  }
  return files;
}

TEST(FileSizeLimit, EveryProgramEndsWithItsOwnFailureAndWritesNothing) {
  struct Case {
    const char* program;
    std::vector<std::string> args;  // "@" stands for the scratch directory
    int exit_code;
    const char* says;  // on standard output or standard error
  } cases[] = {
      {VORNE_MENU_PATH, {"--headless", "--dir", "@", "--max-seconds", "30", "--", "-RUN"}, 255,
       "VORNE.$$$ cannot be written. (39)"},
      {VORNE_BANK_PATH, {"pack", "@/NEW.-0", "@/VORNE.CFG"}, 1, "NEW.-0"},
      {VORNE_BANK_PATH, {"extract", "@/VORNE.-0", "-C", "@"}, 1, "@"},
      {VORNE_MOD2BANK_PATH, {VORNE_SOURCE_DIR "/demo/tune/menu.mod", "@/ins.4md"}, 1, "ins.4md"},
      {VORNE_DEMO_TUNE_PATH, {"@/demo.mod"}, 1, "demo.mod"},
      {VORNE_SETUP_PATH, {"set", "sound=sb8", "--dir", "@"}, 1, "VORNE.CFG"},
      {VORNE_DEMO_BUILDER_PATH, {"--source", VORNE_SOURCE_DIR "/demo", "--out", "@"}, 1, "@"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    test::InstallDemoDataSet(dir.path());
    const auto before = Files(dir);
    std::vector<std::string> args;
    for (std::string a : c.args) {
      if (a[0] == '@') a = dir.path().string() + a.substr(1);
      args.push_back(a);
    }
    std::string says = c.says;
    if (says == "@") says = dir.path().string();
    const std::string what = std::filesystem::path(c.program).filename().string() + " " + c.args[0];
    const test::RunResult run = test::RunExecutableWithoutFileRoom(c.program, args, 120);
    EXPECT_EQ(run.exit_code, c.exit_code) << what << "\n" << run.out << run.err;
    EXPECT_THAT(run.out + run.err, HasSubstr(says)) << what;
    EXPECT_EQ(Files(dir), before) << what;
    EXPECT_THAT(test::EndCheckLines(run.err), testing::IsEmpty()) << what;
  }
}

}  // namespace

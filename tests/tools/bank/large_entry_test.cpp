// vorne-bank on an entry far larger than its packed form: the entry is
// checked, written out or extracted as it is decoded, never held whole, so the tool's
// memory stays near its baseline whatever the entry unpacks to.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/dataset.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct Measured {
  test::RunResult run;
  int64_t peak_bytes = 0;  // the tool's largest resident size
};

// Runs vorne-bank in `dir` under /usr/bin/time, which starts it from its own
// small process, so the peak is the tool's alone (not this test's, as a
// child forked from here would inherit).
Measured RunTool(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> timed = {"-f", "%M", "-o", (dir / "peak.txt").string(), VORNE_BANK_PATH};
  timed.insert(timed.end(), args.begin(), args.end());
  Measured measured{test::RunExecutable("/usr/bin/time", timed, 120, dir), 0};
  if (measured.run.timed_out) ADD_FAILURE() << "vorne-bank did not finish";
  std::ifstream peak(dir / "peak.txt");
  int64_t kilobytes = 0;
  peak >> kilobytes;
  measured.peak_bytes = kilobytes * 1024;
  return measured;
}

TEST(BankToolLargeEntry, VerifyCatAndExtractUnpackAnEntryOfManyMegabytesWithoutHoldingIt) {
  test::ScratchDir dir;
  // The baseline: the same tool on a bank of one small entry.
  dir.Write("SMALL.-0", test::MakeBank({{"A.TXT", {'a'}}}));
  const Measured small = RunTool(dir.path(), {"verify", "SMALL.-0"});
  ASSERT_EQ(small.run.exit_code, 0);
  const int64_t baseline = small.peak_bytes;
  ASSERT_GT(baseline, 0);

  // 64 MB of one byte packs to a few hundred KB; a tail byte shows the end arrives.
  constexpr size_t kSize = size_t(64) << 20;
  std::vector<uint8_t> big(kSize, 'x');
  big.back() = 'y';
  dir.Write("BIG.-0", test::MakeBank({{"BIG.BIN", big}, {"B.TXT", {'b'}}}));
  ASSERT_LT(fs::file_size(dir.path() / "BIG.-0"), size_t(1) << 20);

  // Held whole, the entry alone would take 64 MB more than the baseline.
  const int64_t allowed = baseline + (int64_t(16) << 20);
  const Measured verify = RunTool(dir.path(), {"verify", "BIG.-0"});
  EXPECT_EQ(verify.run.exit_code, 0) << verify.run.err;
  EXPECT_EQ(verify.run.out, "BIG.-0: 2 entries ok\n");
  EXPECT_LT(verify.peak_bytes, allowed) << "baseline " << baseline << " bytes";
  const Measured cat = RunTool(dir.path(), {"cat", "BIG.-0", "big.bin"});
  EXPECT_EQ(cat.run.exit_code, 0) << cat.run.err;
  EXPECT_EQ(cat.run.out.size(), kSize);
  EXPECT_TRUE(cat.run.out == std::string(big.begin(), big.end()));
  EXPECT_LT(cat.peak_bytes, allowed) << "baseline " << baseline << " bytes";

  const Measured list = RunTool(dir.path(), {"list", "BIG.-0"});
  EXPECT_EQ(list.run.exit_code, 0);
  EXPECT_NE(list.run.out.find("BIG.BIN         "), std::string::npos) << list.run.out;
  EXPECT_NE(list.run.out.find(std::to_string(kSize)), std::string::npos) << list.run.out;
  fs::create_directory(dir.path() / "out");
  const Measured extract = RunTool(dir.path(), {"extract", "BIG.-0", "-C", "out"});
  EXPECT_EQ(extract.run.exit_code, 0) << extract.run.err;
  EXPECT_LT(extract.peak_bytes, allowed) << "baseline " << baseline << " bytes";
  std::ifstream extracted(dir.path() / "out" / "BIG.BIN", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(extracted)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(bytes == std::string(big.begin(), big.end()));
  EXPECT_EQ(Listing(dir.path() / "out"), (std::set<std::string>{"B.TXT", "BIG.BIN"}));
}

}  // namespace

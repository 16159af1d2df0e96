// Runs every benchmark as usual, keeping the results, then prints the
// summary tables that compare our code with the reference libraries.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_table.h"

namespace {

class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    kept.insert(kept.end(), runs.begin(), runs.end());
    ConsoleReporter::ReportRuns(runs);
  }
  std::vector<Run> kept;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintCodecTable(reporter.kept);
  PrintMusicTable(reporter.kept);
  benchmark::Shutdown();
  return 0;
}

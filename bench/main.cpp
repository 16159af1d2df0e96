// Runs every benchmark as usual, keeping the results, then prints the
// summary tables that compare our code with the reference libraries. With
// --count-instructions or --instruction-table=FILE it counts instructions
// under callgrind instead (instructions.h).
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "bench_table.h"
#include "instructions.h"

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
  if (argc == 2 && std::string_view(argv[1]) == "--count-instructions") return bench::CountInstructions();
  if (argc == 2 && std::string_view(argv[1]).starts_with("--instruction-table="))
    return bench::PrintInstructionTable(std::string(std::string_view(argv[1]).substr(20)));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintCodecTable(reporter.kept);
  PrintMusicTable(reporter.kept);
  benchmark::Shutdown();
  return 0;
}

// Instruction counts under callgrind, beside the timings: `vorne_bench
// --count-instructions` runs every counted case once, each between two
// toggles of callgrind's collection, and has callgrind write the case's
// counts to a dump of its own named "<table>|<case>|<units>" (run it as
// `valgrind --tool=callgrind --collect-atstart=no ...`; scripts/run-bench
// does). `vorne_bench --instruction-table=<callgrind out file>` reads the
// dumps back and prints instructions per unit, ours against the yardstick.
// Instruction counts are the same from run to run whatever else the
// machine is doing, which the timings are not.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corpus.h"

namespace bench {

struct CountedCase {
  std::string table;  // "music", "explode" or "implode"
  std::string name;   // "<row>/<column>": which row of the table, whose figure
  uint64_t units;     // output samples or output bytes made by one run
  std::function<void()> prepare;  // not counted
  std::function<void()> run;      // counted
};

// Each benchmark file adds its cases when the counting starts.
std::vector<CountedCase> MusicCountedCases();
std::vector<CountedCase> ExplodeCountedCases();
std::vector<CountedCase> ImplodeCountedCases();

// The implode table's rows ("<mode> 4096 <sample>") and, for each, the
// packed sizes, which need no counting: ours, StormLib's, and the shortest
// stream the format allows (the floor of any encoder).
struct ImplodeRow {
  std::string name;
  const Sample* sample;
  unsigned mode;
};
struct ImplodeSizes {
  size_t ours, storm, shortest;
};
std::vector<ImplodeRow> ImplodeRows();
std::map<std::string, ImplodeSizes> ImplodeSizesOfRows();

// Runs every case once, counted; returns the process's exit code.
int CountInstructions();
// Reads the dumps of a counting run; returns the process's exit code.
int PrintInstructionTable(const std::string& out_file);

}  // namespace bench

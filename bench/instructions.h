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
#include <string>
#include <vector>

namespace bench {

struct CountedCase {
  std::string table;  // "music" or "explode"
  std::string name;   // "<row>/<column>": which row of the table, whose figure
  uint64_t units;     // output samples or output bytes made by one run
  std::function<void()> prepare;  // not counted
  std::function<void()> run;      // counted
};

// Each benchmark file adds its cases when the counting starts.
std::vector<CountedCase> MusicCountedCases();
std::vector<CountedCase> ExplodeCountedCases();

// Runs every case once, counted; returns the process's exit code.
int CountInstructions();
// Reads the dumps of a counting run; returns the process's exit code.
int PrintInstructionTable(const std::string& out_file);

}  // namespace bench

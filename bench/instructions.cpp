/*
 * Measures the benchmark cases in instructions instead of time, in two steps that run separately.
 * CountInstructions() works under callgrind and leaves one numbered dump per case, labelled with
 * table, row, column and units. PrintInstructionTable() reads these dumps back in order, divides
 * instructions by units and prints a table for music, explode and implode with a verdict on its
 * target. The label is the only link between the two steps, so writer and ReadDump() must agree on
 * its form.
 */
#include "instructions.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace bench {
namespace {

// The order here is the order of the dumps, and so of the rows in the printed tables.
std::vector<CountedCase> AllCases() {
  std::vector<CountedCase> all = MusicCountedCases();
  for (auto& c : ExplodeCountedCases()) all.push_back(std::move(c));
  for (auto& c : ImplodeCountedCases()) all.push_back(std::move(c));
  return all;
}

struct Count {
  uint64_t instructions = 0;
  uint64_t units = 0;
  // Zero units give 0 instead of a division by zero.
  double PerUnit() const { return units ? double(instructions) / double(units) : 0; }
};

// table -> row -> column -> count, rows and columns in the order they came.
struct Table {
  std::vector<std::string> rows;
  std::map<std::string, std::map<std::string, Count>> cells;
};

// One dump: "desc: Trigger: Client Request: <table>|<row>/<column>|<units>"
// and "totals: <instructions>" (or "summary:" in older files).
bool ReadDump(const std::string& path, std::map<std::string, Table>& tables) {
  std::ifstream in(path);
  // False means only that the file cannot be opened, which ends the caller's loop. A dump without
  // a usable label returns true, so the ones after it are still read.
  if (!in) return false;
  std::string line, trigger;
  uint64_t total = 0;
  bool have_total = false;
  const std::string kTrigger = "desc: Trigger: Client Request: ";
  while (std::getline(in, line)) {
    if (line.rfind(kTrigger, 0) == 0) trigger = line.substr(kTrigger.size());
    // A "totals:" line replaces a "summary:" value found earlier, while a "summary:" line after it
    // is ignored.
    if (line.rfind("totals:", 0) == 0 || (!have_total && line.rfind("summary:", 0) == 0)) {
      total = std::stoull(line.substr(line.find(':') + 1));
      have_total = true;
    }
  }
  const size_t bar1 = trigger.find('|'), bar2 = trigger.rfind('|');
  if (!have_total || bar1 == std::string::npos || bar2 == bar1) return true;  // not one of ours
  // "explode|binary 4096 text/ours|262144" splits into table "explode", row "binary 4096 text",
  // column "ours" and 262144 units. The last slash is the divider, so a row name may contain
  // others.
  const std::string name = trigger.substr(bar1 + 1, bar2 - bar1 - 1);
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return true;
  Table& t = tables[trigger.substr(0, bar1)];
  const std::string row = name.substr(0, slash), column = name.substr(slash + 1);
  // Must come before the assignment below, which creates the row; otherwise the row would never be
  // listed.
  if (!t.cells.count(row)) t.rows.push_back(row);
  t.cells[row][column] = Count{total, std::stoull(trigger.substr(bar2 + 1))};
  return true;
}

double Get(const std::map<std::string, Count>& row, const char* column) {
  auto it = row.find(column);
  return it == row.end() ? 0.0 : it->second.PerUnit();
}

}  // namespace

int CountInstructions() {
  // Outside Valgrind the macro is 0 and the callgrind requests would do nothing.
  if (!RUNNING_ON_VALGRIND) {
    std::fprintf(stderr, "--count-instructions: run it under valgrind --tool=callgrind --collect-atstart=no\n");
    return 2;
  }
  for (auto& c : AllCases()) {
    // Preparation runs before collection is switched on and is not counted.
    if (c.prepare) c.prepare();
    // A toggle, not a switch to "on": it relies on --collect-atstart=no. Had collection started
    // enabled, this pair would leave out the very run to be measured.
    CALLGRIND_TOGGLE_COLLECT;
    c.run();
    CALLGRIND_TOGGLE_COLLECT;
    const std::string dump = c.table + "|" + c.name + "|" + std::to_string(c.units);
    // Callgrind zeroes its counters after a dump, so each file holds the cost of one case only.
    CALLGRIND_DUMP_STATS_AT(dump.c_str());
  }
  return 0;
}

int PrintInstructionTable(const std::string& out_file) {
  std::map<std::string, Table> tables;
  // The parts are numbered from 1 without gaps; the first number that cannot be opened ends the
  // loop.
  for (int part = 1; ReadDump(out_file + "." + std::to_string(part), tables); ++part) {
  }
  if (tables.empty()) {
    std::fprintf(stderr, "--instruction-table: no counted dumps at %s.1, .2, ...\n", out_file.c_str());
    return 1;
  }
  if (auto it = tables.find("music"); it != tables.end()) {
    std::printf("\nmusic render, instructions per output sample (callgrind; the sequencer and the mixer\n"
                "against libxmp, same module, rate and format as above); x = ours / libxmp\n\n");
    std::printf("%-12s | %10s %10s %7s\n", "module", "ours", "libxmp", "x");
    std::printf("%.*s\n", 45, "---------------------------------------------");
    bool met = true;
    for (const auto& row : it->second.rows) {
      const auto& cells = it->second.cells[row];
      const double ours = Get(cells, "ours"), libxmp = Get(cells, "libxmp");
      met = met && ours <= 4.0;
      std::printf("%-12s | %10.2f %10.2f %7.3f\n", row.c_str(), ours, libxmp, libxmp > 0 ? ours / libxmp : 0.0);
    }
    std::printf("\ntarget (ours <= 4 instructions per output sample on every module): %s\n", met ? "met" : "NOT met");
  }
  if (auto it = tables.find("explode"); it != tables.end()) {
    std::printf("\nexplode, instructions per output byte (callgrind) on StormLib's streams of each corpus\n"
                "sample; StormLib = the fewer of explode() and SCompExplode(); x = our costlier front /\n"
                "StormLib\n\n");
    std::printf("%-26s | %8s %8s %8s %7s\n", "stream", "ours", "ours-cb", "StormLib", "x");
    std::printf("%.*s\n", 64, "----------------------------------------------------------------");
    bool met = true;
    double worst = 0;
    for (const auto& row : it->second.rows) {
      const auto& cells = it->second.cells[row];
      const double ours = Get(cells, "ours"), ours_cb = Get(cells, "ours-cb");
      const double a = Get(cells, "explode"), b = Get(cells, "SCompExplode");
      // With both counts present the smaller is StormLib's; if one is missing it is 0 and the max
      // picks the other.
      const double storm = a > 0 && b > 0 ? std::min(a, b) : std::max(a, b);
      // The dearer of our fronts decides: 3.0 and 3.6 against 10 gives 0.36, within the target.
      const double x = storm > 0 ? std::max(ours, ours_cb) / storm : 0;
      worst = std::max(worst, x);
      met = met && x <= 0.38;
      std::printf("%-26s | %8.2f %8.2f %8.2f %7.3f\n", row.c_str(), ours, ours_cb, storm, x);
    }
    std::printf("\ntarget (x <= 0.38 on every stream, both fronts): %s (worst %.3f)\n", met ? "met" : "NOT met",
                worst);
  }
  if (auto it = tables.find("implode"); it != tables.end()) {
    std::printf("\nimplode, instructions per input byte (callgrind) packing each corpus sample with a\n"
                "4096-byte dictionary, against StormLib's implode(); x = ours / StormLib. Packed sizes:\n"
                "ours, StormLib's, and the floor (the shortest stream the format allows), each floor\n"
                "and size as a ratio to StormLib's\n\n");
    std::printf("%-26s | %8s %8s %7s | %9s %9s %9s | %7s %7s\n", "stream", "ours", "StormLib", "x", "ours B",
                "StormLib", "floor", "size", "floor");
    std::printf("%.*s\n", 104, "----------------------------------------------------------------------------------"
                                "----------------------");
    // Computed now, in this process, as the dumps carry no sizes. The search for the floor makes
    // this the slow part.
    const auto sizes = ImplodeSizesOfRows();
    bool met = true;
    double worst_x = 0, worst_size = 0;
    for (const auto& row : it->second.rows) {
      const auto& cells = it->second.cells[row];
      const double ours = Get(cells, "ours"), storm = Get(cells, "StormLib");
      const double x = storm > 0 ? ours / storm : 0;
      // A row without sizes gets zeros, and the checks for zero below keep its ratios at 0.
      const ImplodeSizes size = sizes.count(row) ? sizes.at(row) : ImplodeSizes{};
      const double size_x = size.storm ? double(size.ours) / double(size.storm) : 0;
      const double floor_x = size.storm ? double(size.shortest) / double(size.storm) : 0;
      // Random bytes hold no repeats: every encoder writes literals only.
      if (row.find("random") == std::string::npos) {
        // Rows of random data are printed but affect neither the worst values nor the verdict.
        worst_x = std::max(worst_x, x);
        worst_size = std::max(worst_size, size_x);
        met = met && x <= 0.5 && size_x <= 0.97;
      }
      std::printf("%-26s | %8.2f %8.2f %7.3f | %9zu %9zu %9zu | %7.4f %7.4f\n", row.c_str(), ours, storm, x,
                  size.ours, size.storm, size.shortest, size_x, floor_x);
    }
    std::printf("\ntarget (x <= 0.5 and size <= 0.97 on every stream but random's, both modes): %s\n"
                "(worst x %.3f, worst size %.4f; where the floor is above 0.97 no encoder reaches it)\n",
                met ? "met" : "NOT met", worst_x, worst_size);
  }
  return 0;
}

}  // namespace bench

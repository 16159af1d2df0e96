// An hour of play through every screen (the soak scenario's script), timed
// against its goals; the heap's calls as a sprite set makes them; and the
// memory a run writing a WAV file holds against the same run without one.
//
// SoakHour runs the script in this process as the soak test does and
// reports the wall, user and system seconds, with their ratios to the goals
// (the hour in at most 2 s of wall time, system time at most 10 % of it):
// below 1 meets the goal. SoakHourWavProcess runs the built vorne-menu on
// the same script (its screenshot lines left out) with --wav /dev/null and
// without, and reports both peak resident sizes and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/scenario.h"
#include "frame/frame.h"
#include "host/input_script.h"
#include "machine/heap.h"
#include "machine/machine.h"
#include "support/support.h"

extern char** environ;

namespace {

constexpr double kGoalWallSeconds = 2.0;
constexpr double kGoalSystemShare = 0.10;

// The soak test's round: item 0 through every screen and back, a heap
// sample in the menu after each screen.
void OneRound(test::Scenario& s) {
  auto sample = [&] { s.Wait(0.1).Line("shot heap.raw"); };
  for (int i = 0; i < 5; ++i) s.Tap("Down");
  s.Tap("Enter").Tap("PageDown").Tap("PageDown").Tap("Esc");
  sample();
  for (int i = 0; i < 4; ++i) s.Tap("Up");
  s.Tap("Enter").Tap("Down").Tap("Esc");
  sample();
  s.Tap("Down").Tap("Down").Tap("Enter").Tap("LAlt");
  sample();
  s.Tap("Down").Tap("Enter").Tap("PageDown").Tap("LAlt");
  sample();
  for (int i = 0; i < 4; ++i) s.Tap("Up");
}

void BuildHour(test::Scenario& s) {
  s.WriteSlot(2, formats::SlotRecord{});
  s.WaitForMenu().Line("shot heap.raw");
  constexpr double kRoundSeconds = 0.3 * 28 + 4 * 0.1;
  const int rounds = int(3600 / kRoundSeconds) + 1;
  for (int i = 0; i < rounds; ++i) OneRound(s);
  s.Tap("Enter");
}

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

void SoakHour(benchmark::State& state) {
  test::Scenario s;
  BuildHour(s);
  auto parsed = host::ParseInputScript(s.script());
  if (parsed.error) {
    state.SkipWithError("the script does not parse");
    return;
  }
  double wall = 0, user = 0, system = 0, virtual_s = 0;
  int code = -1;
  for (auto _ : state) {
    machine::Options options;
    options.time_limit_ns = 2 * 3600ull * 1000000000ull;
    auto m = test::FreshMachine(s.dir().path(), {"-RUN"}, options);
    uint64_t samples = 0;
    host::ScheduleInputScript(*m, parsed.events, [&](const std::string&) {
      benchmark::DoNotOptimize(m->heap.TotalFree());
      ++samples;
    });
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    const auto start = std::chrono::steady_clock::now();
    code = frame::RunProgram();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_THREAD, &after);
    user += Seconds(after.ru_utime) - Seconds(before.ru_utime);
    system += Seconds(after.ru_stime) - Seconds(before.ru_stime);
    virtual_s += double(m->now_ns()) / 1e9;
  }
  const double n = double(state.iterations());
  state.counters["virtual_s"] = virtual_s / n;
  state.counters["wall_s"] = wall / n;
  state.counters["user_s"] = user / n;
  state.counters["system_s"] = system / n;
  state.counters["system_share"] = system / wall;
  state.counters["wall_vs_goal"] = (wall / n) / kGoalWallSeconds;
  state.counters["system_share_vs_goal"] = (system / wall) / kGoalSystemShare;
  state.counters["exit_code"] = code;
}
BENCHMARK(SoakHour)->Unit(benchmark::kMillisecond)->Iterations(1);

struct ProcessRun {
  int code = -1;
  long peak_kb = 0;
  double wall_s = 0, user_s = 0, system_s = 0;
};

ProcessRun RunMenu(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProcessRun run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const auto start = std::chrono::steady_clock::now();
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peak_kb = usage.ru_maxrss;
  run.user_s = Seconds(usage.ru_utime);
  run.system_s = Seconds(usage.ru_stime);
  return run;
}

void SoakHourWavProcess(benchmark::State& state) {
  test::Scenario s;
  BuildHour(s);
  // The screenshots are the test's samples, not the run's work.
  std::istringstream lines(s.script());
  std::string script, line;
  while (std::getline(lines, line))
    if (line.rfind("shot", 0) != 0) script += line + "\n";
  test::ScratchDir scratch;
  const std::string script_path = (scratch / "hour.txt").string();
  std::ofstream(script_path) << script;
  auto args = [&](bool wav) {
    std::vector<std::string> a = {VORNE_MENU_PATH, "--headless", "--dir", s.dir().path().string(),
                                  "--input", script_path, "--max-seconds", "7200"};
    if (wav) a.insert(a.end(), {"--wav", "/dev/null"});
    a.insert(a.end(), {"--", "-RUN"});
    return a;
  };
  ProcessRun with, without;
  for (auto _ : state) {
    without = RunMenu(args(false));
    with = RunMenu(args(true));
  }
  if (with.code != 0 || without.code != 0) state.SkipWithError("vorne-menu did not end with exit code 0");
  state.counters["peak_rss_mb_wav"] = double(with.peak_kb) / 1024.0;
  state.counters["peak_rss_mb_no_wav"] = double(without.peak_kb) / 1024.0;
  state.counters["wav_vs_no_wav"] = double(with.peak_kb) / double(without.peak_kb);
  state.counters["wall_s"] = without.wall_s;
  state.counters["user_s"] = without.user_s;
  state.counters["system_s"] = without.system_s;
  state.counters["wall_s_wav"] = with.wall_s;
}
BENCHMARK(SoakHourWavProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

// A screen loading a sprite set: a heap already holding `range(0)` blocks,
// then one frame after another, the free total asked before each (as the
// runtime's AllocBlock does), then given back with a release.
void HeapSpriteSet(benchmark::State& state) {
  const int held = int(state.range(0));
  constexpr int kFrames = 2000;
  machine::Heap heap;
  uint64_t calls = 0;
  for (auto _ : state) {
    heap.Reset(0x10000, 0xA0000);
    for (int i = 0; i < held; ++i) heap.Allocate(40 + uint32_t(i % 7) * 8);
    const uint32_t mark = heap.Mark();
    for (int i = 0; i < kFrames; ++i) {
      benchmark::DoNotOptimize(heap.TotalFree());
      benchmark::DoNotOptimize(heap.Allocate(200));
      calls += 2;
    }
    heap.Release(mark);
  }
  state.counters["heap_calls_per_s"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(HeapSpriteSet)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

// The whole program as a launcher runs it headless with no input: start-up,
// the menu left idle until it ends with exit code 100, the closing fade.
//
// HeadlessIdleRun runs it in this process on a fresh machine and counts
// virtual seconds per wall second (bench/web_idle.mjs sets the browser
// page's rate against it). HeadlessIdleRunProcess runs the built
// vorne-menu on the same data and reports the child's peak resident memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "machine/host_side.h"
#include "machine/machine.h"
#include "support/demo_data.h"
#include "support/support.h"

extern char** environ;

namespace {

constexpr uint64_t kBoundNs = 120ull * 1000000000ull;

void HeadlessIdleRun(benchmark::State& state) {
  test::ScratchDir dir;
  test::InstallDemoDataSet(dir.path());
  double virtual_s = 0, wall_s = 0;
  int code = 0;
  for (auto _ : state) {
    machine::Options options;
    options.dir = dir.path();
    options.arguments = {"-RUN"};
    options.time_limit_ns = kBoundNs;
    machine::Machine m(options);
    // From the made machine, as the browser page times its run.
    auto start = std::chrono::steady_clock::now();
    try {
      code = frame::RunProgram();
    } catch (const machine::TimeLimitReached&) {
      code = 124;
    }
    benchmark::DoNotOptimize(m.host().TakeSound());
    wall_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    virtual_s += double(m.now_ns()) / 1e9;
  }
  state.counters["virtual_s"] = virtual_s / double(state.iterations());
  state.counters["virtual_s_per_wall_s"] = virtual_s / wall_s;
  state.counters["exit_code"] = code;
}
BENCHMARK(HeadlessIdleRun)->Unit(benchmark::kMillisecond);

void HeadlessIdleRunProcess(benchmark::State& state) {
  test::ScratchDir dir;
  test::InstallDemoDataSet(dir.path());
  std::vector<std::string> args = {VORNE_MENU_PATH, "--headless", "--dir", dir.path().string(),
                                   "--max-seconds", "120", "--", "-RUN"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  long peak_kb = 0;
  int code = -1;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      state.SkipWithError("cannot start vorne-menu");
      return;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  state.counters["peak_rss_mb"] = double(peak_kb) / 1024.0;
  state.counters["exit_code"] = code;
}
BENCHMARK(HeadlessIdleRunProcess)->Unit(benchmark::kMillisecond);

}  // namespace

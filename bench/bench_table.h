// Summary tables printed after the benchmarks have run.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// The implode codec against StormLib: speeds and sizes per mode and
// dictionary. Prints nothing if the codec's benchmarks did not run.
void PrintCodecTable(const std::vector<benchmark::BenchmarkReporter::Run>& runs);
// The sequencer and mixer against libxmp: seconds of audio rendered per CPU
// second for each module. Prints nothing if the music benchmarks did not
// run.
void PrintMusicTable(const std::vector<benchmark::BenchmarkReporter::Run>& runs);

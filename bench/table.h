// The figures that `make bench` measures and the one table it prints.
#pragma once

#include <optional>

#include <string>
#include <vector>
#include "bench/files_bench.h"

namespace vp::bench {

// The name of the floor benchmark: one copy of the 4000-byte screen.
inline constexpr const char* kFloorName = "memcpy of the 4000-byte screen";

// Adds the core benchmarks (core_bench.cpp) to Google Benchmark's list.
void RegisterCoreBenchmarks();

// The goals of the program at rest and of its answer to a key.
inline constexpr double kLatencyP99GoalMs = 2;
inline constexpr double kRestCpuGoalPercent = 0.05;
inline constexpr double kRestWakeupsGoal = 2;

struct CoreFigure {
  std::string name;
  double ns_per_op = 0;  // real time per operation
};

// Bytes the terminal received for one action, and the least it could have
// been: the cells that changed, each as its glyph's UTF-8 bytes.
struct ByteFigure {
  std::string name;
  double bytes = 0;
  double lower_bound = 0;
  double goal = 0;  // the most it should be; 0: no goal set
};

struct ProgramFigures {
  std::string program;  // the vpdemo measured
  std::vector<ByteFigure> bytes;
  double latency_median_ms = 0;
  double latency_p99_ms = 0;
  int latency_keys = 0;
  double rest_cpu_percent = 0;  // of one core
  double rest_seconds = 0;
  double rest_wakeups_per_second = 0;  // context switches of the program at rest
  long rest_bytes = 0;                 // written while at rest
  long peak_rss_kb = 0;
  std::string exit;  // how the program ended
};

void PrintTable(const std::vector<CoreFigure>& core, const std::optional<FileListFigures>& files,
                const std::string& files_note, const std::optional<ProgramFigures>& program,
                const std::string& program_note);

}  // namespace vp::bench

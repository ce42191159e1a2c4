// The figures that `make bench` measures and the one table it prints, with
// each figure's goal and whether it is met.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench/files_bench.h"
#include "bench/frame_bench.h"

namespace vp::bench {

// The name of the floor benchmark: one copy of the 4000-byte screen.
inline constexpr const char* kFloorName = "memcpy of the 4000-byte screen";

// Adds the core benchmarks (core_bench.cpp) to Google Benchmark's list.
void RegisterCoreBenchmarks();

// The goals of the program at rest and of its answer to a key.
inline constexpr double kLatencyP99GoalMs = 2;
// The key latency is measured in runs of kLatencyKeys keys, at most
// kLatencyRuns of them.
inline constexpr int kLatencyRuns = 5;
inline constexpr int kLatencyKeys = 200;
inline constexpr double kRestCpuGoalPercent = 0.05;
// At rest the program is woken by nothing (the goal is none at all), once
// its naps have grown to one that lasts until input (kRestSettleMs).
inline constexpr int kRestSettleMs = 2000;
// A paste of kPasteChars characters into the editor, and a burst of
// kBurstKeys typed keys, each within kTypedInGoalSeconds.
inline constexpr int kPasteChars = 4096;
inline constexpr int kBurstKeys = 2000;
inline constexpr double kTypedInGoalSeconds = 2;

struct CoreFigure {
  std::string name;
  double ns_per_op = 0;  // real time per operation
};

// Bytes the terminal received for one action, beside the UTF-8 bytes of the
// glyphs of the cells that changed (a reference, not a bound: see the table).
struct ByteFigure {
  std::string name;
  double bytes = 0;
  double changed_glyph_bytes = 0;
  double goal = 0;  // the most it should be; 0: no goal set
};

struct ProgramFigures {
  std::string program;  // the vpdemo measured
  std::vector<ByteFigure> bytes;
  double latency_median_ms = 0;  // over the keys of every run
  double latency_p99_ms = 0;     // the best run's
  std::vector<double> latency_p99_runs_ms;
  std::vector<double> peer_p99_runs_ms;  // the peer's, measured beside each run
  int latency_keys = 0;                  // in each run
  double rest_cpu_percent = 0;           // of one core
  double rest_seconds = 0;
  long rest_wakeups = 0;  // context switches of the program over rest_seconds at rest
  long rest_bytes = 0;    // written while at rest
  // From the first byte written to the editor to its last character shown.
  double paste_seconds = 0;       // kPasteChars pasted (bracketed paste)
  double paste_fast_seconds = 0;  // the same with --fast
  double burst_seconds = 0;       // kBurstKeys keys written at once
  long peak_rss_kb = 0;
  std::string exit;  // how the program ended
};

// A part of the table: its figures, or why they are missing. A part that
// was not asked for (skipped) misses no goal; one that failed misses them.
template <typename T>
struct Part {
  std::optional<T> figures;
  std::string note;
  bool skipped = false;
};

struct Results {
  std::vector<CoreFigure> core;
  Part<FileListFigures> files;
  Part<std::vector<FramePair>> frames;
  Part<ProgramFigures> program;
};

// Prints the table and a last line with the goals met and missed; returns
// the number of goals missed.
int PrintTable(const Results& results);

}  // namespace vp::bench

// vp_bench: the core benchmarks on the headless machine, the file list's
// directory read, frames presented to a terminal against ncurses panels, and
// the real program through a pseudo-terminal, printed as one table. The exit
// status is 0 only when every goal is met (--core-only: every goal of the
// core figures), 1 otherwise.
//
//   vp_bench [--core-only] [Google Benchmark options]
//   vp_bench --list-folder FOLDER ENTRIES   (the file list's memory run, for itself)
//
// The program measured is VP_DEMO when set, else build-release/vpdemo of the
// source tree, the release preset's (make bench builds it first).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/files_bench.h"
#include "bench/frame_bench.h"
#include "bench/program_bench.h"
#include "bench/table.h"
#include "pty_session.h"

namespace {

// Keeps each finished benchmark's time per operation; prints nothing, so
// that the table is the only output.
class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        std::fprintf(stderr, "benchmark %s failed: %s\n", run.benchmark_name().c_str(),
                     run.error_message.c_str());
        continue;
      }
      if (run.run_type != Run::RT_Iteration) continue;
      double ns = run.GetAdjustedRealTime();  // in the run's time unit
      switch (run.time_unit) {
        case benchmark::kSecond:
          ns *= 1e9;
          break;
        case benchmark::kMillisecond:
          ns *= 1e6;
          break;
        case benchmark::kMicrosecond:
          ns *= 1e3;
          break;
        case benchmark::kNanosecond:
          break;
      }
      if (const auto it = run.counters.find("rounds"); it != run.counters.end())
        ns /= static_cast<double>(it->second);
      figures.push_back({run.benchmark_name(), ns});
    }
  }
  std::vector<vp::bench::CoreFigure> figures;
};

// Measures one part of the table unless skipped; a failure becomes its note.
template <typename T, typename Fn>
vp::bench::Part<T> Measure(bool skip, Fn fn) {
  vp::bench::Part<T> part;
  if (skip) {
    part.skipped = true;
    part.note = "not measured (--core-only)";
    return part;
  }
  try {
    part.figures = fn();
  } catch (const std::exception& e) {
    part.note = std::string("not measured: ") + e.what();
  }
  return part;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--list-folder") == 0)
    return vp::bench::ListFolderForMemory(argv[2], std::atoi(argv[3]));
  bool core_only = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--core-only") == 0) {
      core_only = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  vp::bench::RegisterCoreBenchmarks();
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  vp::bench::Results results;
  results.core = collector.figures;
  results.files = Measure<vp::bench::FileListFigures>(core_only, [] {
    return vp::bench::MeasureFileList(std::filesystem::read_symlink("/proc/self/exe"));
  });
  results.frames = Measure<std::vector<vp::bench::FramePair>>(
      core_only, [] { return vp::bench::MeasureFrames(); });
  results.program = Measure<vp::bench::ProgramFigures>(core_only, [] {
    const std::filesystem::path source = VP_SOURCE_DIR;
    const auto vpdemo = vp::robustness::FindVpdemo(source / "build-release");
    if (vpdemo.empty()) throw std::runtime_error("no build-release/vpdemo (make bench builds it)");
    return vp::bench::MeasureProgram(vpdemo, source / "demo" / "docs");
  });
  return vp::bench::PrintTable(results) == 0 ? 0 : 1;
}

#include "bench/table.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vp::bench {
namespace {

// Display width of a UTF-8 string: one column per code point.
int Columns(const std::string& s) {
  int n = 0;
  for (char c : s)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string Pad(const std::string& s, int width) {
  return s + std::string(static_cast<size_t>(std::max(0, width - Columns(s))), ' ');
}

std::string Time(double ns) {
  char buf[32];
  if (ns < 1e3) {
    std::snprintf(buf, sizeof buf, "%.0f ns", ns);
  } else if (ns < 1e6) {
    std::snprintf(buf, sizeof buf, "%.2f us", ns / 1e3);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
  }
  return buf;
}

std::string Number(double v, const char* format) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Every row has a fourth column: the goal and how far the figure is from it
// (above 1: the goal is missed).
void Row4(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
  std::printf("| %s | %s | %s | %s |\n", Pad(a, 52).c_str(), Pad(b, 18).c_str(), Pad(c, 28).c_str(),
              Pad(d, 24).c_str());
}

void Rule4() {
  std::printf("|%s|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(20, '-').c_str(),
              std::string(30, '-').c_str(), std::string(26, '-').c_str());
}

std::string Goal(double measured, double goal, const char* format) {
  if (goal <= 0) return "";
  return Number(goal, format) + Number(measured / goal, " (%.2f x)");
}

// The goals of the core figures: at most `ratio` times the floor, or at
// most `ns` nanoseconds.
struct CoreGoal {
  const char* name;
  double ratio;
  double ns;
};
constexpr CoreGoal kCoreGoals[] = {
    {"ShowWindow, 80x25", 5, 0},
    {"HideWindow, 80x25", 5, 0},
    {"MoveWindow, 41x6 with shadow", 10, 0},
    {"ExplodeWindow, 80x25", 100, 0},
    {"ShowFilePage, 13 lines", 0, 2000},
};

std::string CoreGoalText(const CoreFigure& f, double floor) {
  for (const CoreGoal& g : kCoreGoals) {
    if (f.name != g.name) continue;
    if (g.ratio > 0 && floor > 0)
      return Number(g.ratio, "at most %.0f x") + Number(f.ns_per_op / floor / g.ratio, " (%.2f x)");
    if (g.ns > 0) return "at most " + Time(g.ns) + Number(f.ns_per_op / g.ns, " (%.2f x)");
  }
  return "";
}

}  // namespace

void PrintTable(const std::vector<CoreFigure>& core, const std::optional<FileListFigures>& files,
                const std::string& files_note, const std::optional<ProgramFigures>& program,
                const std::string& program_note) {
  double floor = 0;
  for (const auto& f : core)
    if (f.name == kFloorName) floor = f.ns_per_op;

  std::printf("\n");
  Row4("core operation (headless machine)", "time per op", "ratio to the floor",
       "goal (ratio to it)");
  Rule4();
  for (const auto& f : core) {
    const std::string ratio = f.name == kFloorName ? "1 (the floor)"
                              : floor > 0          ? Number(f.ns_per_op / floor, "%.1f x")
                                                   : "-";
    Row4(f.name, Time(f.ns_per_op), ratio, CoreGoalText(f, floor));
  }
  std::printf("floor: %s, measured in the same run (%s).\n", kFloorName,
              floor > 0 ? Time(floor).c_str() : "not measured");

  std::printf("\n");
  if (!files) {
    std::printf("file list: %s\n", files_note.c_str());
  } else {
    Row4("file list (ФАЙЛЫ's directory read)", "measured", "median", "goal (ratio to it)");
    Rule4();
    for (const FileListTime& t : files->times)
      Row4(Number(t.files, "%.0f files, best of ") + std::to_string(t.runs),
           Number(t.best_ms, "%.2f ms"), Number(t.median_ms, "%.2f ms"),
           t.files == 100000 ? Goal(t.best_ms, kFileListGoalMs, "at most %.0f ms") : "");
    const long over = files->peak_kb_full - files->peak_kb_empty;
    Row4(Number(files->files_for_memory, "peak memory, %.0f files, over an empty folder"),
         Number(static_cast<double>(over) / 1024.0, "%.2f MiB"),
         Number(static_cast<double>(files->peak_kb_empty) / 1024.0, "empty folder: %.1f MiB"),
         Goal(static_cast<double>(over) / 1024.0,
              static_cast<double>(kFileListMemoryGoalKb) / 1024.0, "at most %.0f MiB"));
  }

  std::printf("\n");
  if (!program) {
    std::printf("vpdemo through a pseudo-terminal: %s\n", program_note.c_str());
    return;
  }
  const ProgramFigures& p = *program;
  Row4("vpdemo on an 80x25 pseudo-terminal", "measured", "lower bound (changed cells)",
       "goal (ratio to it)");
  Rule4();
  for (const auto& b : p.bytes)
    Row4("bytes: " + b.name, Number(b.bytes, "%.0f"),
         Number(b.lower_bound, "%.0f") +
             (b.lower_bound > 0 ? Number(b.bytes / b.lower_bound, " (%.1f x)") : ""),
         Goal(b.bytes, b.goal, "at most %.0f"));
  Row4("key to first byte, median (" + std::to_string(p.latency_keys) + " keys)",
       Number(p.latency_median_ms, "%.2f ms"), "", "");
  Row4("key to first byte, 99th percentile", Number(p.latency_p99_ms, "%.2f ms"), "",
       Goal(p.latency_p99_ms, kLatencyP99GoalMs, "at most %.0f ms"));
  Row4("CPU at rest in the main menu (" + Number(p.rest_seconds, "%.0f s") + ")",
       Number(p.rest_cpu_percent, "%.3f %% of a core"),
       Number(static_cast<double>(p.rest_bytes), "%.0f bytes written"),
       Goal(p.rest_cpu_percent, kRestCpuGoalPercent, "under %.2f %%"));
  Row4("wake-ups a second at rest in the main menu", Number(p.rest_wakeups_per_second, "%.1f"), "",
       Goal(p.rest_wakeups_per_second, kRestWakeupsGoal, "at most %.0f"));
  Row4("peak resident memory", Number(static_cast<double>(p.peak_rss_kb) / 1024.0, "%.1f MiB"), "",
       "");
  std::printf("\nprogram: %s, ended by ВЫХОД with %s\n", p.program.c_str(), p.exit.c_str());
  std::printf(
      "lower bound: the cells that changed on the headless machine, each as its glyph's UTF-8\n"
      "bytes, with no colours and no cursor moves; a run of blanks sent as one erase-characters\n"
      "sequence can come in below it.\n");
}

}  // namespace vp::bench

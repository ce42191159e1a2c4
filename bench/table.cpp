/*
 * Prints the benchmark results as one text table on stdout and counts the goals met and missed.
 * Each section printer takes its part of the results, formats the figures into four padded columns
 * and passes measured values to one shared tally, which both builds the goal column and keeps the
 * score. The summary must therefore come after all four sections. A part without figures prints
 * its note instead, and counts as a missed goal unless it was skipped on purpose. The number of
 * missed goals is returned to the caller.
 */
#include "bench/table.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vp::bench {
namespace {

// Display width of a UTF-8 string: one column per code point.
int Columns(const std::string& s) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
  // points: "ВЫХОД" is 10 bytes but 5 columns. Wide or combining characters would still count as
  // one each.
  int n = 0;
  for (char c : s)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Pads by columns because printf's own width counts bytes, which would leave rows with Cyrillic
// text too short. Text wider than the column is not cut; it pushes the rest of its row to the
// right.
std::string Pad(const std::string& s, int width) {
  return s + std::string(static_cast<size_t>(std::max(0, width - Columns(s))), ' ');
}

// The unit is chosen before rounding: 2500 ns gives "2.50 us", while 999.7 ns still gives "1000
// ns". Milliseconds are the largest unit, so two seconds read "2000.00 ms".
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

// The format must hold exactly one conversion for a double; it may carry text around it, with a
// literal percent sign written as %%. Results longer than 63 bytes are cut by snprintf.
std::string Number(double v, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Every row has four columns; the fourth is the goal and how far the figure
// is from it (above 1: the goal is missed).
void Row4(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
  // These widths are tied to the dashes in Rule4, which are two longer in each column for the
  // blanks beside the bars (52 and 54, 18 and 20, and so on). Change both together.
  std::printf("| %s | %s | %s | %s |\n", Pad(a, 52).c_str(), Pad(b, 18).c_str(), Pad(c, 30).c_str(),
              Pad(d, 32).c_str());
}

void Rule4() {
  std::printf("|%s|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(20, '-').c_str(),
              std::string(32, '-').c_str(), std::string(34, '-').c_str());
}

// The goals met and missed so far.
class Tally {
 public:
  // The goal column of a figure that should be at most `goal`: the goal in
  // `format`, the ratio, and MISSED when it is above 1.
  std::string AtMost(const std::string& name, double measured, double goal, const char* format) {
    // The goal must not be zero, which is why a count that should be zero has its own method. With
    // 99 measured against a goal of 66 the text is "at most 66 (1.50 x) MISSED". The test uses the
    // unrounded ratio, so 1.004 prints as 1.00 and is still missed; a NaN ratio also counts as
    // missed.
    const double ratio = measured / goal;
    const bool met = ratio <= 1;
    if (met) {
      ++met_;
    } else {
      missed_.push_back(name);
    }
    return Number(goal, format) + Number(ratio, " (%.2f x)") + (met ? "" : " MISSED");
  }
  // The goal column of a count that should be none at all.
  std::string None(const std::string& name, double measured) {
    const bool met = measured == 0;
    if (met) {
      ++met_;
    } else {
      missed_.push_back(name);
    }
    return met ? "none" : "none MISSED";
  }
  // A part that could not be measured counts as a goal missed.
  void NotMeasured(const std::string& part) { missed_.push_back(part + " (not measured)"); }

  int met() const { return met_; }
  const std::vector<std::string>& missed() const { return missed_; }

 private:
  // Each call of AtMost or None adds to exactly one of these two, so a goal must be formatted only
  // once or it is counted twice.
  int met_ = 0;
  std::vector<std::string> missed_;
};

// The goals of the core figures: at most `ratio` times the floor (or the
// figure named `of`), or at most `ns` nanoseconds.
struct CoreGoal {
  // Compared with the benchmark's name as a whole, so it must match to the letter.
  const char* name;
  // When above 0 it is the goal and ns is ignored; 0 hands over to ns.
  double ratio;
  double ns;
  const char* of = nullptr;
};
// A benchmark renamed without its entry here loses its goal, and the old name is then reported as
// not measured.
constexpr CoreGoal kCoreGoals[] = {
    {"ShowWindow, 80x25", 5, 0},
    {"HideWindow, 80x25", 5, 0},
    {"MoveWindow, 41x6 with shadow", 10, 0},
    {"ExplodeWindow, 80x25", 100, 0},
    {"ShowFilePage, a page of 13 lines", 0, 2000},
    // A page after a line of gigabytes costs about what reading them costs.
    {"ShowFilePage after a 2 GiB line", 2, 0, "reading that file, 1 MiB reads"},
};

const CoreGoal* GoalOf(const CoreFigure& f) {
  for (const CoreGoal& g : kCoreGoals)
    if (f.name == g.name) return &g;
  return nullptr;
}

// The time of the figure a goal is measured against: the floor, or the
// figure it names (0 when that was not measured).
double ReferenceOf(const CoreGoal* g, double floor, const std::vector<CoreFigure>& all) {
  // A figure without a goal still gets the floor, so that its ratio can be shown.
  if (g == nullptr || g->of == nullptr) return floor;
  for (const CoreFigure& other : all)
    if (other.name == g->of) return other.ns_per_op;
  return 0;
}

// Gives the goal column of one core row and records the outcome; a figure without a goal gives an
// empty text and leaves the tally alone. For a ratio goal the value tested is itself a ratio: 800
// ns over a floor of 100 ns is 8, and against a goal of 5 that prints "at most 5 x (1.60 x)
// MISSED".
std::string CoreGoalText(Tally& tally, const CoreFigure& f, double floor,
                         const std::vector<CoreFigure>& all) {
  for (const CoreGoal& g : kCoreGoals) {
    if (f.name != g.name) continue;
    if (g.ratio > 0) {
      const double reference = ReferenceOf(&g, floor, all);
      if (reference <= 0) {
        // A missing floor is counted once, with the floor; a missing figure
        // of reference here.
        if (g.of != nullptr) tally.NotMeasured(g.of);
        // Dividing by a reference of 0 would be meaningless, so the row shows no goal.
        return "";
      }
      return tally.AtMost(f.name, f.ns_per_op / reference, g.ratio, "at most %.0f x");
    }
    if (g.ns > 0) return tally.AtMost(f.name, f.ns_per_op, g.ns, "at most %.0f ns");
  }
  return "";
}

void PrintCore(Tally& tally, const std::vector<CoreFigure>& core) {
  // Found in a pass of its own, since every row needs it and the floor's row may come anywhere in
  // the list.
  double floor = 0;
  for (const auto& f : core)
    if (f.name == kFloorName) floor = f.ns_per_op;
  if (floor <= 0) tally.NotMeasured(kFloorName);

  Row4("core operation (headless machine)", "time per op", "ratio to the floor",
       "goal (ratio to it)");
  Rule4();
  for (const auto& f : core) {
    const CoreGoal* goal = GoalOf(f);
    const double reference = ReferenceOf(goal, floor, core);
    // The floor is its own reference and gets a fixed text; a reference that was not measured
    // shows as a dash.
    std::string ratio = f.name == kFloorName ? "1 (the floor)"
                        : reference > 0      ? Number(f.ns_per_op / reference, "%.1f x")
                                             : "-";
    if (goal != nullptr && goal->of != nullptr && reference > 0) ratio += " (of the read)";
    // A figure that serves as another's reference is labelled as such, replacing its ratio to the
    // floor.
    for (const CoreGoal& g : kCoreGoals)
      if (g.of != nullptr && f.name == g.of) ratio = "1 (the read)";
    Row4(f.name, Time(f.ns_per_op), ratio, CoreGoalText(tally, f, floor, core));
  }
  // Goals whose benchmark left no figure, because it failed or was filtered out on the command
  // line, count as missed. Without this pass a run that measured nothing could look like a
  // success.
  for (const CoreGoal& g : kCoreGoals)
    if (std::none_of(core.begin(), core.end(),
                     [&](const CoreFigure& f) { return f.name == g.name; }))
      tally.NotMeasured(g.name);
  std::printf("floor: %s, measured in the same run (%s).\n", kFloorName,
              floor > 0 ? Time(floor).c_str() : "not measured");
}

void PrintFiles(Tally& tally, const Part<FileListFigures>& part) {
  if (!part.figures) {
    std::printf("file list: %s\n", part.note.c_str());
    // A part left out by --core-only must not spoil the exit status, but one that failed must.
    if (!part.skipped) tally.NotMeasured("file list");
    return;
  }
  const FileListFigures& f = *part.figures;
  Row4("file list (ФАЙЛЫ's directory read, 200 kept)", "best of the runs",
       "median; readdir alone, best", "goal (ratio to it)");
  Rule4();
  // Only the folder of 100000 files is held to the time goal; other sizes are shown for
  // comparison.
  for (const FileListTime& t : f.times) {
    const std::string name = Number(t.files, "%.0f files (") + std::to_string(t.runs) + " runs)";
    Row4(name, Number(t.best_ms, "%.2f ms"),
         Number(t.median_ms, "%.2f ms; ") + Number(t.readdir_best_ms, "%.2f ms"),
         t.files == 100000
             ? tally.AtMost("file list, " + name, t.best_ms, kFileListGoalMs, "at most %.0f ms")
             : "");
  }
  // Subtracting the empty folder's peak leaves what the entries themselves cost: a difference of
  // 2048 kB is 2.00 MiB.
  const double over_mib = static_cast<double>(f.peak_kb_full - f.peak_kb_empty) / 1024.0;
  Row4(Number(f.files_for_memory, "peak memory, %.0f files, over an empty folder"),
       Number(over_mib, "%.2f MiB"),
       Number(static_cast<double>(f.peak_kb_empty) / 1024.0, "empty folder: %.1f MiB"),
       tally.AtMost("file list's peak memory", over_mib,
                    static_cast<double>(kFileListMemoryGoalKb) / 1024.0, "at most %.0f MiB"));
  std::printf(
      "file list: the demonstration's directory read of a folder of empty files, in the kernel's\n"
      "caches; readdir alone: a plain readdir loop over the same folder just before each read.\n"
      "Peak memory: VmHWM of a child process that reads the folder and ends.\n");
}

void PrintFrames(Tally& tally, const Part<std::vector<FramePair>>& part) {
  if (!part.figures) {
    std::printf("frames against ncurses: %s\n", part.note.c_str());
    if (!part.skipped) tally.NotMeasured("frames against ncurses");
    return;
  }
  Row4("frames to /dev/null, against ncurses panels", "ours, per frame",
       "ncurses panels, per frame", "goal (ratio to ncurses)");
  Rule4();
  // Three rows for each pair, of which only the first has a goal. That goal is tested on the two
  // best times, not on the listed race ratios.
  for (const FramePair& f : *part.figures) {
    std::string races;
    for (const double r : f.race_ratios) races += (races.empty() ? "" : ", ") + Number(r, "%.2f");
    Row4(f.name, Time(f.ours_ns), Time(f.ncurses_ns),
         tally.AtMost(f.name, f.ours_ns / f.ncurses_ns, f.goal_ratio, "at most %.1f x"));
    Row4("  the same through ncurses' row calls", Time(f.row_calls_ns),
         Number(f.row_calls_ns / f.ncurses_ns, "%.2f x of ncurses"), "races: " + races);
    Row4("  bytes per frame: ours, ncurses panels", Number(f.ours_bytes, "%.0f"),
         Number(f.ncurses_bytes, "%.0f"), Number(f.row_calls_bytes, "row calls: %.0f"));
  }
  std::printf(
      "frames: the window package and the terminal machine's presenter against an ncurses panels\n"
      "program showing the same cells (show_panel/hide_panel or move_panel, update_panels,\n"
      "doupdate), both built from this tree, on curses screens for xterm-256color, measured in\n"
      "turns in this run; each the best of its rounds, the race run again (up to 3 times) while\n"
      "the goal is missed. The presenter writes its own difference from terminfo's strings; the\n"
      "row calls are the other way, the changed cells put in stdscr with mvwadd_wchnstr and\n"
      "written by ncurses' doupdate (for comparison, no goal). Races: ours / ncurses of each.\n"
      "Bytes: what each writes for the same two frames, per frame.\n");
}

void PrintProgram(Tally& tally, const Part<ProgramFigures>& part) {
  if (!part.figures) {
    std::printf("vpdemo through a pseudo-terminal: %s\n", part.note.c_str());
    if (!part.skipped) tally.NotMeasured("vpdemo");
    return;
  }
  const ProgramFigures& p = *part.figures;
  Row4("vpdemo on an 80x25 pseudo-terminal", "measured", "changed cells' glyph bytes",
       "goal (ratio to it)");
  Rule4();
  // A goal of 0 means the size is only shown. The third column's ratio is to the changed glyph
  // bytes, the fourth's to the goal, so the two differ for one row. The check for 0 avoids a
  // division by zero when no cell changed.
  for (const auto& b : p.bytes)
    Row4(
        "bytes: " + b.name, Number(b.bytes, "%.0f"),
        Number(b.changed_glyph_bytes, "%.0f") +
            (b.changed_glyph_bytes > 0 ? Number(b.bytes / b.changed_glyph_bytes, " (%.1f x)") : ""),
        b.goal > 0 ? tally.AtMost("bytes: " + b.name, b.bytes, b.goal, "at most %.0f") : "");
  Row4("key to first byte, median (" + std::to_string(p.latency_keys) + " keys x " +
           std::to_string(p.latency_p99_runs_ms.size()) + ")",
       Number(p.latency_median_ms, "%.2f ms"), "", "");
  const auto list = [](const std::vector<double>& v) {
    std::string text;
    for (const double ms : v) text += (text.empty() ? "" : ", ") + Number(ms, "%.2f");
    return text;
  };
  Row4("key to first byte, 99th percentile, best run", Number(p.latency_p99_ms, "%.2f ms"),
       "runs: " + list(p.latency_p99_runs_ms),
       tally.AtMost("key latency p99", p.latency_p99_ms, kLatencyP99GoalMs, "at most %.0f ms"));
  // min_element of an empty list returns its end, which must not be dereferenced, hence the dash.
  Row4("the same for the peer, cat on a raw terminal",
       p.peer_p99_runs_ms.empty()
           ? std::string("-")
           : Number(*std::min_element(p.peer_p99_runs_ms.begin(), p.peer_p99_runs_ms.end()),
                    "%.2f ms"),
       "runs: " + list(p.peer_p99_runs_ms), "");
  Row4("CPU at rest in the main menu (" + Number(p.rest_seconds, "%.0f s") + ")",
       Number(p.rest_cpu_percent, "%.3f %% of a core"),
       Number(static_cast<double>(p.rest_bytes), "%.0f bytes written"),
       tally.AtMost("CPU at rest", p.rest_cpu_percent, kRestCpuGoalPercent, "at most %.2f %%"));
  Row4("wake-ups at rest in the main menu (" + Number(p.rest_seconds, "%.0f s") + ")",
       Number(static_cast<double>(p.rest_wakeups), "%.0f"),
       Number(kRestSettleMs / 1000.0, "after %.0f s at rest"),
       tally.None("wake-ups at rest", static_cast<double>(p.rest_wakeups)));
  const std::string paste = std::to_string(kPasteChars) + " characters pasted into the editor";
  Row4(paste, Number(p.paste_seconds, "%.3f s"), "",
       tally.AtMost("paste", p.paste_seconds, kTypedInGoalSeconds, "at most %.0f s"));
  Row4(paste + ", --fast", Number(p.paste_fast_seconds, "%.3f s"), "",
       tally.AtMost("paste, --fast", p.paste_fast_seconds, kTypedInGoalSeconds, "at most %.0f s"));
  Row4(std::to_string(kBurstKeys) + " keys typed at once into the editor",
       Number(p.burst_seconds, "%.3f s"), "",
       tally.AtMost("burst", p.burst_seconds, kTypedInGoalSeconds, "at most %.0f s"));
  Row4("peak resident memory", Number(static_cast<double>(p.peak_rss_kb) / 1024.0, "%.1f MiB"), "",
       "");
  std::printf("\nprogram: %s, ended by ВЫХОД with %s\n", p.program.c_str(), p.exit.c_str());
  std::printf(
      "key latency: runs of %d keys, up to %d runs, ending at the first that meets the goal; the\n"
      "peer answers the same keys beside each run, what the machine adds at the time.\n",
      p.latency_keys, kLatencyRuns);
  std::printf(
      "changed cells' glyph bytes: the UTF-8 bytes of the glyphs of the cells that changed on the\n"
      "headless machine, no colours and no cursor moves. A reference, not a lower bound: a run of\n"
      "blanks sent as one erase-characters sequence costs less than its glyphs, so a ratio to it\n"
      "can be below 1.\n");
}

}  // namespace

// All sections share this tally by reference. The result is a count, not an exit status: main
// turns it into 0 or 1.
int PrintTable(const Results& r) {
  Tally tally;
  std::printf("\n");
  PrintCore(tally, r.core);
  std::printf("\n");
  PrintFiles(tally, r.files);
  std::printf("\n");
  PrintFrames(tally, r.frames);
  std::printf("\n");
  PrintProgram(tally, r.program);

  const auto missed = static_cast<int>(tally.missed().size());
  std::printf("\ngoals: %d met, %d missed", tally.met(), missed);
  // Names appear in the order the sections recorded them, after a colon and then separated by
  // semicolons; with none missed the line simply ends.
  for (size_t i = 0; i < tally.missed().size(); ++i)
    std::printf("%s%s", i == 0 ? ": " : "; ", tally.missed()[i].c_str());
  std::printf("\n");
  return missed;
}

}  // namespace vp::bench

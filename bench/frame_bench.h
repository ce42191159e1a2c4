// Frames presented to a terminal, ours against ncurses panels in the same
// run: the window package with the terminal machine's presenter on one side,
// a panels program showing the same cells on the other, both writing to
// /dev/null; beside them the same frames through ncurses' row calls.
#pragma once

#include <string>
#include <vector>

namespace vp::bench {

struct FramePair {
  std::string name;
  double ours_ns = 0;     // per frame, the best of the rounds
  double ncurses_ns = 0;  // the same for the panels program
  double goal_ratio = 0;  // ours / ncurses: the most it should be
  // The other route (ncurses' row calls and doupdate), in the same race.
  double row_calls_ns = 0;
  std::vector<double> race_ratios;  // ours / ncurses of each race run
  // Bytes written per frame by each of the three.
  double ours_bytes = 0, ncurses_bytes = 0, row_calls_bytes = 0;
};

// Measures the full-screen frame and the one-column move. Throws
// std::runtime_error when ncurses cannot start a screen.
std::vector<FramePair> MeasureFrames();

}  // namespace vp::bench

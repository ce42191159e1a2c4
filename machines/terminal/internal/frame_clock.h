// When the terminal machine presents a frame while the program writes. Times
// are microseconds of a monotonic clock, passed in by the caller, so that the
// rule can be tried on a clock of the tests' own.
#pragma once

#include <cstdint>

namespace vp::platform::terminal {

// The display refreshes on a clock of its own, started by the first write
// after a quiet spell (a write when nothing waits to be presented): a short
// burst of writes (a highlight move, a window moved) is seen whole in the one
// frame that the next wait presents, and a long one (an animation) as a frame
// every kFrameUs while it lasts.
class FrameClock {
 public:
  static constexpr int64_t kFrameUs = 1'000'000 / 70;

  // A write at `now`; `pending` says whether earlier changes wait to be
  // presented. True when a frame is due: the caller presents it, this write
  // included, and the next write starts the clock again.
  bool Write(int64_t now, bool pending) {
    if (!pending) {
      start_ = now;
      return false;
    }
    return now - start_ >= kFrameUs;
  }

 private:
  int64_t start_ = 0;
};

}  // namespace vp::platform::terminal

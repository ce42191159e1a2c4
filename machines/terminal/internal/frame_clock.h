// The terminal machine between the program's writes: when a frame is
// presented, how long a nap may last, and which short waits may be slept
// later in one piece. Times are microseconds of a monotonic clock, passed in
// by the caller, so that the rules can be tried on a clock of the tests' own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vp::platform::terminal {

// No such time: nothing is due.
inline constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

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

// The printer's status loop asks the printer and tests for a key, again and
// again, until the printer is ready or ESC comes. While printer calls keep
// coming (one within kLoopUs), a nap lasts at most kStatusNapUs, so that a
// printer that becomes ready again is seen within a quarter of a second.
class PrinterWatch {
 public:
  static constexpr int64_t kStatusNapUs = 250'000;
  static constexpr int64_t kLoopUs = 2 * kStatusNapUs;

  void Called(int64_t now) {
    last_ = now;
    called_ = true;
  }
  bool InLoop(int64_t now) const { return called_ && now - last_ <= kLoopUs; }

 private:
  int64_t last_ = 0;
  bool called_ = false;
};

// The nap taken at `now` when the governor grants `granted`: no longer than
// the printer's status loop allows, and over when a held-back key of a paced
// burst is due (`key_due`, kNever when none is held back).
inline int64_t NapFor(int64_t granted, int64_t now, const PrinterWatch& printer, int64_t key_due) {
  int64_t nap = granted;
  if (printer.InLoop(now)) nap = std::min(nap, PrinterWatch::kStatusNapUs);
  if (key_due != kNever) nap = std::min(nap, std::max<int64_t>(0, key_due - now));
  return nap;
}

// Waits that nothing can see need not be slept one by one: a sweep of the
// siren is hundreds of delays of 1 or 2 ms between two key tests. A wait
// that ends within kLongestUs is owed instead, and all that is owed is slept
// in one piece when the program next looks at the keyboard or the mouse,
// writes to the screen or rings the bell; a longer one is slept at once,
// together with what was owed.
class OwedWait {
 public:
  static constexpr int64_t kLongestUs = 2'000'000;

  // A wait until `until`, asked at `now`, is owed. True when it may stay
  // owed (the caller returns at once); false when it is too long: the caller
  // sleeps what is owed now.
  bool Owe(int64_t until, int64_t now) {
    until_ = std::max(until_, until);
    return until - now <= kLongestUs;
  }
  // When what is owed ends; 0 when nothing is owed.
  int64_t until() const { return until_; }
  // Takes the debt over: the caller sleeps until the time returned.
  int64_t TakeOver() {
    const int64_t until = until_;
    until_ = 0;
    return until;
  }

 private:
  int64_t until_ = 0;
};

}  // namespace vp::platform::terminal

// The program's short delays, owed instead of slept one by one. Times are
// microseconds of a monotonic clock, passed in by the caller, so that the
// rule can be tried on a clock of the tests' own.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vp::platform::terminal {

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

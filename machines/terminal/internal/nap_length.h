// How long the terminal machine may nap on the terminal when the program
// polls idly: the printer's status loop cuts the nap short, and a held-back
// key that the program gets at its next look leaves no nap at all. Times are
// microseconds of a monotonic clock, passed in by the caller, so that the
// rules can be tried on a clock of the tests' own.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vp::platform::terminal {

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

// The nap taken at `now` when the governor grants `granted`
// (machines::PollGovernor::kUntilInput: until something happens): no longer
// than the printer's status loop allows, and none while held-back keys wait
// for the program's next look (`keys_waiting`).
inline int64_t NapFor(int64_t granted, int64_t now, const PrinterWatch& printer,
                      bool keys_waiting) {
  if (keys_waiting) return 0;
  int64_t nap = granted;
  if (printer.InLoop(now)) nap = std::min(nap, PrinterWatch::kStatusNapUs);
  return nap;
}

}  // namespace vp::platform::terminal

// The buttons that a read of the mouse driver (function 3) reports. A PC
// program polled all the time, so a button pressed and released between two
// of its reads was too quick to be seen. A terminal machine naps between
// polls, so that would lose real clicks: a press and a release that both come
// between two reads show the button held for the next read. The click is gone
// when no read comes within kLifeUs of it, so clicks made while nothing reads
// the mouse (during an animation, a siren) do not act later. At most one click
// waits per button.
//
// Needs nothing but the standard library; times are microseconds of a
// monotonic clock, passed in by the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vp::platform::terminal {

class ClickRule {
 public:
  static constexpr int64_t kLifeUs = 250'000;
  // Driver button bits 0-2: left 1, right 2, middle 4.
  static constexpr int kButtons = 3;

  // The buttons held changed from `before` to `after` at `now`.
  void Changed(uint16_t before, uint16_t after, int64_t now);
  // A read at `now` while `held` are held: what it reports.
  uint16_t Read(uint16_t held, int64_t now);
  // True when a click waits for the next read (at `now`).
  bool Waiting(int64_t now) const;
  void Reset();

 private:
  uint16_t pressed_since_ = 0;  // buttons pressed since the last read
  std::array<int64_t, kButtons> clicked_at_{};
  uint16_t clicks_ = 0;  // buttons with a click waiting
};

}  // namespace vp::platform::terminal

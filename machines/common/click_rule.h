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
#include <optional>
#include <utility>

#include <vendaris/platform/mouse.h>

namespace vp::machines {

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
  bool Waiting(int64_t now) const { return Live(now) != 0; }
  void Reset();

 private:
  // The buttons whose click waits and is still young enough to show at `now`.
  uint16_t Live(int64_t now) const;

  uint16_t pressed_since_ = 0;  // buttons pressed since the last read
  std::array<int64_t, kButtons> clicked_at_{};
  uint16_t clicks_ = 0;  // buttons with a click waiting
};

// The emulated mouse driver's state as a pointer over the screen's cells
// drives it, on any machine: the pointer moves the driver's position by 8
// units per cell it crosses, relative to where the program last put it
// (function 4), and the buttons a read reports follow the click rule.
class DriverPointer {
 public:
  static constexpr int kUnitsPerCell = 8;
  static constexpr uint16_t kMaxX = 639;
  static constexpr uint16_t kMaxY = 199;

  // The pointer over cell (col, row), counted from 0 and moved `extra_dy`
  // driver units further down (the wheel), with `held` buttons held, at `now`.
  void Feed(int col, int row, int extra_dy, uint16_t held, int64_t now);
  // The pointer left the screen: the next position starts a new track.
  void Leave() { last_cell_.reset(); }
  // Function 3 at `now`: the pointer, and the buttons by the click rule.
  platform::MouseStatus Read(int64_t now);
  // Function 4: the pointer to (x, y), kept inside the screen.
  void SetPosition(uint16_t x, uint16_t y);
  // Function 0: buttons up, pointer in the middle, nothing kept.
  void Reset();

  // True when a read would report something new: the pointer moved or the
  // buttons changed since the last read (a click shown ends), or a click waits.
  bool has_unread(int64_t now) const {
    return changed_ || now_.buttons != held_ || clicks_.Waiting(now);
  }
  // The buttons held after the last position fed.
  uint16_t held() const { return held_; }
  const platform::MouseStatus& state() const { return now_; }

 private:
  ClickRule clicks_;
  bool changed_ = false;
  uint16_t held_ = 0;
  std::optional<std::pair<int, int>> last_cell_;
  platform::MouseStatus now_{0, 320, 100};
};

}  // namespace vp::machines

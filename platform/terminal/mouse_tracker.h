// The emulated mouse driver's state, driven by the terminal's mouse reports.
// Terminal motion moves the pointer by 8 driver units per column and per row,
// relative to where the program last put it (function 4 re-centres it); the
// wheel moves it two rows. Each change of the buttons is kept for one read of
// the driver, so a press and a release that arrive together are both seen.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/mouse.h"

namespace vp::platform::terminal {

struct MouseReport {
  enum class Kind : uint8_t { kPress, kRelease, kMotion, kWheelUp, kWheelDown };
  Kind kind = Kind::kMotion;
  uint16_t button = 0;  // for a press or release: 1 left, 2 right, 4 middle (driver bits)
  int col = 0;          // terminal cell of the pointer, counted from 0
  int row = 0;
};

// The reports in one ncurses mouse event (its bstate, a mask of BUTTONn_*
// and REPORT_MOUSE_POSITION bits, at a cell), in order: a click that ncurses
// merged becomes a press and a release.
std::vector<MouseReport> ReportsFromCurses(uint32_t bstate, int col, int row);

class MouseTracker {
 public:
  static constexpr int kUnitsPerCell = 8;
  static constexpr int kWheelRows = 2;
  static constexpr uint16_t kMaxX = 639;
  static constexpr uint16_t kMaxY = 199;
  // Changes kept for reads at most; older ones are applied at once.
  static constexpr size_t kQueueLimit = 256;

  void Feed(const MouseReport& report);
  // Function 3: the state after the oldest change not yet read.
  MouseStatus Read();
  // Function 4: the pointer to (x, y), kept inside the screen.
  void SetPosition(uint16_t x, uint16_t y);
  // Function 0: buttons up, pointer in the middle, nothing kept.
  void Reset();

  bool has_unread() const { return !queue_.empty(); }
  const MouseStatus& state() const { return now_; }

 private:
  struct Change {
    uint16_t buttons;
    int dx, dy;
  };
  void Apply(const Change& c);

  std::deque<Change> queue_;
  uint16_t buttons_fed_ = 0;  // the buttons after the last change fed
  std::optional<std::pair<int, int>> last_cell_;
  MouseStatus now_{0, 320, 100};
};

}  // namespace vp::platform::terminal

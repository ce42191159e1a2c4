// The emulated mouse driver's state, driven by the terminal's mouse reports.
// Terminal motion moves the pointer by 8 driver units per column and per row,
// relative to where the program last put it (function 4 re-centres it); the
// wheel moves it two rows. The buttons are those held now, and a click made
// since the last read of the driver shows as held for one read, if that read
// comes soon enough (machines/common/click_rule.h).
#pragma once

#include <cstdint>
#include <vector>

#include <vendaris/machines/common/click_rule.h>
#include <vendaris/platform/mouse.h>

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
  static constexpr int kUnitsPerCell = machines::DriverPointer::kUnitsPerCell;
  static constexpr int kWheelRows = 2;
  static constexpr uint16_t kMaxX = machines::DriverPointer::kMaxX;
  static constexpr uint16_t kMaxY = machines::DriverPointer::kMaxY;

  // A report that came at `now` (microseconds of a monotonic clock).
  void Feed(const MouseReport& report, int64_t now);
  // Function 3 at `now`: the pointer, and the buttons by the click rule.
  MouseStatus Read(int64_t now) { return pointer_.Read(now); }
  // Function 4: the pointer to (x, y), kept inside the screen.
  void SetPosition(uint16_t x, uint16_t y) { pointer_.SetPosition(x, y); }
  // Function 0: buttons up, pointer in the middle, nothing kept.
  void Reset() { pointer_.Reset(); }

  // True when a read would report something new: the pointer moved or the
  // buttons changed since the last read (a click shown ends), or a click waits.
  bool has_unread(int64_t now) const { return pointer_.has_unread(now); }
  const MouseStatus& state() const { return pointer_.state(); }

 private:
  machines::DriverPointer pointer_;
};

}  // namespace vp::platform::terminal

// The emulated mouse driver's state, driven by the pointer over the page's
// screen. The pointer moves the driver's position by 8 units per cell it
// crosses, relative to where the program last put it (function 4), as a mouse
// moves a PC's pointer. A read reports the buttons held, and a click made
// since the last read by the click rule (platform/terminal/click_rule.h): a
// press and a release between two reads show the button held for the next
// read, if it comes within 250 ms.
#pragma once

#include <cstdint>

#include "platform/mouse.h"
#include "platform/terminal/click_rule.h"

namespace vp::platform::web {

class PointerTracker {
 public:
  static constexpr int kUnitsPerCell = terminal::DriverPointer::kUnitsPerCell;
  static constexpr uint16_t kMaxX = terminal::DriverPointer::kMaxX;
  static constexpr uint16_t kMaxY = terminal::DriverPointer::kMaxY;

  // The pointer over cell (col, row), counted from 0, with these buttons
  // held (bit 0 left, bit 1 right), at `now` (microseconds).
  void Feed(int col, int row, uint16_t buttons, int64_t now) {
    pointer_.Feed(col, row, 0, static_cast<uint16_t>(buttons & 3), now);
  }
  // The pointer left the screen: the next position starts a new track.
  void Leave() { pointer_.Leave(); }
  // Function 3 at `now`.
  MouseStatus Read(int64_t now) { return pointer_.Read(now); }
  // Function 4: the position, kept inside the screen.
  void SetPosition(uint16_t x, uint16_t y) { pointer_.SetPosition(x, y); }
  // Function 0: buttons up, pointer in the middle, nothing kept.
  void Reset() { pointer_.Reset(); }

  // True when a read would report something new.
  bool has_unread(int64_t now) const { return pointer_.has_unread(now); }

 private:
  terminal::DriverPointer pointer_;
};

}  // namespace vp::platform::web

// The emulated mouse driver's state, driven by the pointer over the page's
// screen. The pointer moves the driver's position by 8 units per cell it
// crosses, relative to where the program last put it (function 4), as a mouse
// moves a PC's pointer; each change of the buttons is kept for one read of
// the driver, so a press and a release between two reads are both seen.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "platform/mouse.h"

namespace vp::platform::web {

class PointerTracker {
 public:
  static constexpr int kUnitsPerCell = 8;
  static constexpr uint16_t kMaxX = 639;
  static constexpr uint16_t kMaxY = 199;
  // Button changes kept for reads at most; older ones are applied at once.
  static constexpr size_t kQueueLimit = 64;

  // The pointer over cell (col, row), counted from 0, with these buttons
  // held (bit 0 left, bit 1 right).
  void Feed(int col, int row, uint16_t buttons);
  // The pointer left the screen: the next position starts a new track.
  void Leave() { last_cell_.reset(); }
  // Function 3: the state after the oldest change not yet read.
  MouseStatus Read();
  // Function 4: the position, kept inside the screen.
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
  uint16_t buttons_fed_ = 0;
  std::optional<std::pair<int, int>> last_cell_;
  MouseStatus now_{0, 320, 100};
};

}  // namespace vp::platform::web

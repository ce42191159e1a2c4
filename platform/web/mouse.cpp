/*
 * Turns the cells the pointer visits into relative motion of an emulated mouse position, so a
 * position set by the program holds until the pointer next changes cell. Feed passes button
 * changes to the click rule, and Read asks that rule which buttons to report.
 */
#include "platform/web/mouse.h"

#include <algorithm>

namespace vp::platform::web {

void PointerTracker::Feed(int col, int row, uint16_t buttons, int64_t now) {
  buttons &= 3;
  int dx = 0, dy = 0;
  // The first position only starts the track and moves nothing.
  if (last_cell_) {
    dx = (col - last_cell_->first) * kUnitsPerCell;
    dy = (row - last_cell_->second) * kUnitsPerCell;
  }
  last_cell_ = std::make_pair(col, row);
  if (buttons != held_) {
    clicks_.Changed(held_, buttons, now);
    held_ = buttons;
    changed_ = true;
  }
  // Motion adds up between reads, as a driver's counters do.
  const auto x = static_cast<uint16_t>(std::clamp(now_.x + dx, 0, int{kMaxX}));
  const auto y = static_cast<uint16_t>(std::clamp(now_.y + dy, 0, int{kMaxY}));
  if (x != now_.x || y != now_.y) changed_ = true;
  now_.x = x;
  now_.y = y;
}

MouseStatus PointerTracker::Read(int64_t now) {
  now_.buttons = clicks_.Read(held_, now);
  changed_ = false;
  return now_;
}

void PointerTracker::SetPosition(uint16_t x, uint16_t y) {
  now_.x = std::min(x, kMaxX);
  now_.y = std::min(y, kMaxY);
}

// last_cell_ is kept, so the next Feed still moves by the distance from the cell seen before.
void PointerTracker::Reset() {
  clicks_.Reset();
  changed_ = false;
  held_ = 0;
  now_ = {0, 320, 100};
}

}  // namespace vp::platform::web

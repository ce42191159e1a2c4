#include "platform/web/mouse.h"

#include <algorithm>

namespace vp::platform::web {

void PointerTracker::Feed(int col, int row, uint16_t buttons) {
  buttons &= 3;
  int dx = 0, dy = 0;
  if (last_cell_) {
    dx = (col - last_cell_->first) * kUnitsPerCell;
    dy = (row - last_cell_->second) * kUnitsPerCell;
  }
  last_cell_ = std::make_pair(col, row);
  if (buttons == buttons_fed_) {
    // Motion alone: applied at once when nothing waits, else joined to the
    // last change waiting.
    if (queue_.empty()) {
      Apply({buttons, dx, dy});
    } else {
      queue_.back().dx += dx;
      queue_.back().dy += dy;
    }
    return;
  }
  buttons_fed_ = buttons;
  if (queue_.size() >= kQueueLimit) {
    Apply(queue_.front());
    queue_.pop_front();
  }
  queue_.push_back({buttons, dx, dy});
}

void PointerTracker::Apply(const Change& c) {
  now_.buttons = c.buttons;
  now_.x = static_cast<uint16_t>(std::clamp(int{now_.x} + c.dx, 0, int{kMaxX}));
  now_.y = static_cast<uint16_t>(std::clamp(int{now_.y} + c.dy, 0, int{kMaxY}));
}

MouseStatus PointerTracker::Read() {
  if (!queue_.empty()) {
    Apply(queue_.front());
    queue_.pop_front();
  }
  return now_;
}

void PointerTracker::SetPosition(uint16_t x, uint16_t y) {
  now_.x = std::min(x, kMaxX);
  now_.y = std::min(y, kMaxY);
}

void PointerTracker::Reset() {
  queue_.clear();
  buttons_fed_ = 0;
  now_ = {0, 320, 100};
}

}  // namespace vp::platform::web

/*
 * Turns pointer positions and button masks into what mouse reads report. Feed adds each movement
 * to the stored position and hands button changes to the click rule; Read merges the buttons still
 * held with the clicks waiting and then clears them, so a click shows in one read at most. Both
 * need times of the same clock, since a click's age is the difference between the two.
 */
#include <vendaris/machines/common/click_rule.h>

#include <algorithm>

namespace vp::machines {

void ClickRule::Changed(uint16_t before, uint16_t after, int64_t now) {
  // One change can carry both edges: from 1 to 2, pressed is 2 and released is 1.
  const auto pressed = static_cast<uint16_t>(after & ~before);
  const auto released = static_cast<uint16_t>(before & ~after);
  pressed_since_ = static_cast<uint16_t>(pressed_since_ | pressed);
  for (int b = 0; b < kButtons; ++b) {
    const auto bit = static_cast<uint16_t>(1u << b);
    // A release of a press that came after the last read: a click.
    if ((released & bit) && (pressed_since_ & bit)) {
      clicks_ = static_cast<uint16_t>(clicks_ | bit);
      clicked_at_[static_cast<size_t>(b)] = now;
    }
  }
}

uint16_t ClickRule::Live(int64_t now) const {
  uint16_t live = 0;
  for (int b = 0; b < kButtons; ++b) {
    const auto bit = static_cast<uint16_t>(1u << b);
    if ((clicks_ & bit) && now - clicked_at_[static_cast<size_t>(b)] <= kLifeUs)
      live = static_cast<uint16_t>(live | bit);
  }
  return live;
}

uint16_t ClickRule::Read(uint16_t held, int64_t now) {
  const auto shown = static_cast<uint16_t>(held | Live(now));
  clicks_ = 0;
  // A button still down loses its mark here, so its later release is no click: this read has
  // already shown it held.
  pressed_since_ = 0;
  return shown;
}

void ClickRule::Reset() {
  pressed_since_ = 0;
  clicks_ = 0;
}

void DriverPointer::Feed(int col, int row, int extra_dy, uint16_t held, int64_t now) {
  int dx = 0, dy = extra_dy;
  // Without a last cell the position only starts the track: the pointer does not jump, though
  // extra_dy still applies.
  if (last_cell_) {
    dx = (col - last_cell_->first) * kUnitsPerCell;
    dy += (row - last_cell_->second) * kUnitsPerCell;
  }
  last_cell_ = std::make_pair(col, row);
  if (held != held_) {
    clicks_.Changed(held_, held, now);
    held_ = held;
    changed_ = true;
  }
  // Motion adds up between reads, as a driver's counters do.
  const auto x = static_cast<uint16_t>(std::clamp(now_.x + dx, 0, int{kMaxX}));
  // Motion past the edge is lost: at y 199 a further cell down changes nothing, and the next cell
  // up gives 191.
  const auto y = static_cast<uint16_t>(std::clamp(now_.y + dy, 0, int{kMaxY}));
  if (x != now_.x || y != now_.y) changed_ = true;
  now_.x = x;
  now_.y = y;
}

platform::MouseStatus DriverPointer::Read(int64_t now) {
  // The buttons shown stay in now_, so after a click with nothing held has_unread remains true
  // until another read shows them up.
  now_.buttons = clicks_.Read(held_, now);
  changed_ = false;
  return now_;
}

void DriverPointer::SetPosition(uint16_t x, uint16_t y) {
  now_.x = std::min(x, kMaxX);
  now_.y = std::min(y, kMaxY);
}

void DriverPointer::Reset() {
  clicks_.Reset();
  changed_ = false;
  held_ = 0;
  now_ = {0, 320, 100};
}

}  // namespace vp::machines

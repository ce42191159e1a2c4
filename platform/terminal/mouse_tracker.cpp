#include "platform/terminal/mouse_tracker.h"

#include <algorithm>

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {

std::vector<MouseReport> ReportsFromCurses(uint32_t bstate, int col, int row) {
  using Kind = MouseReport::Kind;
  std::vector<MouseReport> out;
  auto add = [&](Kind kind, uint16_t button) { out.push_back({kind, button, col, row}); };
  struct Button {
    mmask_t pressed, released, clicks;
    uint16_t bit;
  };
  const Button buttons[] = {
      {BUTTON1_PRESSED, BUTTON1_RELEASED,
       BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED, 1},
      {BUTTON3_PRESSED, BUTTON3_RELEASED,
       BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED | BUTTON3_TRIPLE_CLICKED, 2},
      {BUTTON2_PRESSED, BUTTON2_RELEASED,
       BUTTON2_CLICKED | BUTTON2_DOUBLE_CLICKED | BUTTON2_TRIPLE_CLICKED, 4},
  };
  // The position first, so that a press lands where the pointer now is.
  add(Kind::kMotion, 0);
  for (const Button& b : buttons) {
    if (bstate & (b.pressed | b.clicks)) add(Kind::kPress, b.bit);
    if (bstate & (b.released | b.clicks)) add(Kind::kRelease, b.bit);
  }
  if (bstate & BUTTON4_PRESSED) add(Kind::kWheelUp, 0);
  if (bstate & BUTTON5_PRESSED) add(Kind::kWheelDown, 0);
  return out;
}

void MouseTracker::Feed(const MouseReport& report) {
  using Kind = MouseReport::Kind;
  // A broken or forged report can name any cell, ncurses passing on numbers
  // that wrapped around; cells are held to a range no terminal exceeds, so
  // that the motion between two reports cannot overflow.
  constexpr int kFarthestCell = 9999;
  const int col = std::clamp(report.col, 0, kFarthestCell);
  const int row = std::clamp(report.row, 0, kFarthestCell);
  int dx = 0, dy = 0;
  if (last_cell_) {
    dx = (col - last_cell_->first) * kUnitsPerCell;
    dy = (row - last_cell_->second) * kUnitsPerCell;
  }
  last_cell_ = {col, row};
  switch (report.kind) {
    case Kind::kPress:
      buttons_fed_ = static_cast<uint16_t>(buttons_fed_ | report.button);
      break;
    case Kind::kRelease:
      buttons_fed_ = static_cast<uint16_t>(buttons_fed_ & ~report.button);
      break;
    case Kind::kWheelUp:
      dy -= kWheelRows * kUnitsPerCell;
      break;
    case Kind::kWheelDown:
      dy += kWheelRows * kUnitsPerCell;
      break;
    case Kind::kMotion:
      break;
  }
  if (!queue_.empty() && queue_.back().buttons == buttons_fed_) {
    // Motion with the same buttons adds up, as a driver's counters do between reads.
    queue_.back().dx += dx;
    queue_.back().dy += dy;
    return;
  }
  if (queue_.empty() && buttons_fed_ == now_.buttons && dx == 0 && dy == 0) return;
  if (queue_.size() >= kQueueLimit) {
    Apply(queue_.front());
    queue_.pop_front();
  }
  queue_.push_back({buttons_fed_, dx, dy});
}

void MouseTracker::Apply(const Change& c) {
  now_.buttons = c.buttons;
  now_.x = static_cast<uint16_t>(std::clamp(now_.x + c.dx, 0, static_cast<int>(kMaxX)));
  now_.y = static_cast<uint16_t>(std::clamp(now_.y + c.dy, 0, static_cast<int>(kMaxY)));
}

MouseStatus MouseTracker::Read() {
  if (!queue_.empty()) {
    Apply(queue_.front());
    queue_.pop_front();
  }
  return now_;
}

void MouseTracker::SetPosition(uint16_t x, uint16_t y) {
  now_.x = std::min(x, kMaxX);
  now_.y = std::min(y, kMaxY);
}

void MouseTracker::Reset() {
  queue_.clear();
  now_ = {0, 320, 100};
  buttons_fed_ = 0;
}

}  // namespace vp::platform::terminal

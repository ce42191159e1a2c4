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

void MouseTracker::Feed(const MouseReport& report, int64_t now) {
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
  uint16_t held = held_;
  switch (report.kind) {
    case Kind::kPress:
      held = static_cast<uint16_t>(held | report.button);
      break;
    case Kind::kRelease:
      held = static_cast<uint16_t>(held & ~report.button);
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
  if (held != held_) {
    clicks_.Changed(held_, held, now);
    held_ = held;
    changed_ = true;
  }
  // Motion adds up between reads, as a driver's counters do.
  const auto x = static_cast<uint16_t>(std::clamp(now_.x + dx, 0, static_cast<int>(kMaxX)));
  const auto y = static_cast<uint16_t>(std::clamp(now_.y + dy, 0, static_cast<int>(kMaxY)));
  if (x != now_.x || y != now_.y) changed_ = true;
  now_.x = x;
  now_.y = y;
}

MouseStatus MouseTracker::Read(int64_t now) {
  now_.buttons = clicks_.Read(held_, now);
  changed_ = false;
  return now_;
}

void MouseTracker::SetPosition(uint16_t x, uint16_t y) {
  now_.x = std::min(x, kMaxX);
  now_.y = std::min(y, kMaxY);
}

void MouseTracker::Reset() {
  clicks_.Reset();
  changed_ = false;
  held_ = 0;
  now_ = {0, 320, 100};
}

}  // namespace vp::platform::terminal

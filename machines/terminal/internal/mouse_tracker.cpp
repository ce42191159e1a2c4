#include <vendaris/machines/terminal/internal/mouse_tracker.h>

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
  uint16_t held = pointer_.held();
  int wheel_dy = 0;
  switch (report.kind) {
    case Kind::kPress:
      held = static_cast<uint16_t>(held | report.button);
      break;
    case Kind::kRelease:
      held = static_cast<uint16_t>(held & ~report.button);
      break;
    case Kind::kWheelUp:
      wheel_dy = -kWheelRows * kUnitsPerCell;
      break;
    case Kind::kWheelDown:
      wheel_dy = kWheelRows * kUnitsPerCell;
      break;
    case Kind::kMotion:
      break;
  }
  pointer_.Feed(col, row, wheel_dy, held, now);
}

}  // namespace vp::platform::terminal

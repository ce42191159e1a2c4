// The drawing package: single cells, frames in several styles and their
// erasing, see-through shadows, the explode and implode animations, lines that
// join earlier lines with the right junction, and the alarm box with its siren.
// Everything draws on the current window of a Vendaris package.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <string_view>

#include <vendaris/windows/vendaris.h>

namespace vp {

// Where a character goes: 0 the screen, 1 the content buffer, 2 both; any other value: nowhere.
using OutputMode = uint8_t;
// A frame style; the values double as characters (196 single, 205 double,
// 219 block, 242 single with the codes 242..245 as corners, 0 erase, any other
// value c a ring of c).
using FrameStyle = uint8_t;

// Positions are Coord, taken in 8 bits (platform/checks.h).
void DrawCell(Vendaris& w, Coord col, Coord row, OutputMode mode, uint8_t ch);
void DrawFrame(Vendaris& w, Coord x1, Coord y1, Coord x2, Coord y2, OutputMode mode,
               FrameStyle style);
void SetShadow(Vendaris& w, uint8_t paper, uint8_t ink);
// DrawFrame as the explode and implode animations use it: the same cells in
// the same order, but each side of the ring reaches the screen in one
// Vendaris::VideoWriteCellLine (one pass, when snow checking is off).
void DrawAnimationFrame(Vendaris& w, Coord x1, Coord y1, Coord x2, Coord y2, OutputMode mode,
                        FrameStyle style);

void ExplodeWindow(Vendaris& w, FrameStyle style);
void ImplodeWindow(Vendaris& w, FrameStyle style);

// Lines of 179/186 (vertical) or 196/205 (horizontal) that join the lines
// already in the content buffer. direction line::kForward (0) draws from the
// first to the last cell, line::kBackward (1) from the last to the first; any
// other value draws nothing.
namespace line {
inline constexpr uint8_t kForward = 0;
inline constexpr uint8_t kBackward = 1;
}  // namespace line
void DrawVerticalLine(Vendaris& w, Coord x, Coord y1, Coord y2, uint8_t direction, OutputMode mode,
                      uint8_t ch);
void DrawHorizontalLine(Vendaris& w, Coord y, Coord x1, Coord x2, uint8_t direction,
                        OutputMode mode, uint8_t ch);

// A red box with the message at screen position (col, row), a siren until a
// key is pressed, then the screen as it was.
void AlarmBox(Vendaris& w, Coord col, Coord row, std::string_view text);
void Siren(Vendaris& w);

}  // namespace vp

#pragma GCC visibility pop

// Single cells, frames and the see-through shadow.
#include <algorithm>
#include <array>
#include <vector>

#include <vendaris/drawing/drawing.h>
#include <vendaris/windows/internal/checking.h>

namespace vp {

namespace {

// Side and corner characters of one frame style.
struct FrameChars {
  uint8_t top, right, bottom, left;
  bool corners;  // styles without a corner pass keep the side character there
  uint8_t top_left, top_right, bottom_right, bottom_left;
};

FrameChars CharsOf(FrameStyle style) {
  switch (style) {
    case 196:
      return {196, 179, 196, 179, true, 218, 191, 217, 192};
    case 205:
      return {205, 186, 205, 186, true, 201, 187, 188, 200};
    case 219:
      return {223, 219, 220, 219, true, 219, 219, 219, 219};
    case 242:
      return {196, 179, 196, 179, true, 242, 243, 244, 245};
    default:
      return {style, style, style, style, false, 0, 0, 0, 0};
  }
}

// Visits the cells of a frame side by side: the top from left to right, the
// right side downwards, the bottom from right to left, the left side upwards.
// A side whose first coordinate lies beyond its last is empty; the corners are
// visited by both sides that meet there.
template <typename Visit>
void VisitRing(int x1, int y1, int x2, int y2, Visit&& visit, const FrameChars& chars) {
  for (int x = x1; x <= x2; ++x) visit(x, y1, chars.top);
  for (int y = y1; y <= y2; ++y) visit(x2, y, chars.right);
  for (int x = x2; x >= x1; --x) visit(x, y2, chars.bottom);
  for (int y = y2; y >= y1; --y) visit(x1, y, chars.left);
}

uint8_t Byte(int v) { return static_cast<uint8_t>(v); }

// Puts back the frame's cells on the screen, each in its own stored colours,
// from the background buffer or from the content buffer. Cells outside the
// window have nothing stored and would be cut off the screen anyway.
void EraseFrame(Vendaris& w, int x1, int y1, int x2, int y2) {
  WindowRecord* win = w.current();
  if (win == nullptr) return;
  const bool from_background = w.frames_from_background;
  VisitRing(
      x1, y1, x2, y2,
      [&](int col, int row, uint8_t) {
        const Cell* cell = from_background ? win->BackgroundAt(col, row) : win->ContentAt(col, row);
        if (cell == nullptr) return;
        // The cell's own attribute stands in for the current attribute for this
        // one write only; the package's colours are left as they are.
        w.VideoWriteChars(Byte(col), Byte(row), 1, cell->ch, cell->attr);
      },
      FrameChars{});
}

// One side of a frame as VisitRing walks it: `count` cells from (col, row),
// stepping (dx, dy).
struct Side {
  int col, row, dx, dy, count;
};

// The four sides of the frame (x1, y1)-(x2, y2) in VisitRing's order.
std::array<Side, 4> SidesOf(int x1, int y1, int x2, int y2) {
  const int across = std::max(0, x2 - x1 + 1);
  const int down = std::max(0, y2 - y1 + 1);
  return {{{x1, y1, 1, 0, across},
           {x2, y1, 0, 1, down},
           {x2, y2, -1, 0, across},
           {x1, y2, 0, -1, down}}};
}

// The part of a side that lies in the window: a straight side meets it in
// one unbroken run. The count is 0 when none of it does.
Side InWindow(const WindowRecord& win, Side side) {
  int first = 0, last = side.count - 1;
  // Narrows [first, last] to the steps i at which start + i * step lies in 1..size.
  auto keep = [&](int start, int step, int size) {
    if (step == 0) {
      if (start < 1 || start > size) last = -1;
    } else if (step > 0) {
      first = std::max(first, 1 - start);
      last = std::min(last, size - start);
    } else {
      first = std::max(first, start - size);
      last = std::min(last, start - 1);
    }
  };
  keep(side.col, side.dx, win.width);
  keep(side.row, side.dy, win.height);
  return {side.col + first * side.dx, side.row + first * side.dy, side.dx, side.dy,
          std::max(0, last - first + 1)};
}

// Cell (col, row) of a window buffer, inside the window.
Cell* BufferCell(std::vector<Cell>& buffer, const WindowRecord& win, int col, int row) {
  return &buffer[static_cast<size_t>((row - 1) * win.width + (col - 1))];
}

// Puts back one side of a frame from the window's buffer, as EraseFrame does
// cell by cell: the cells with nothing stored (outside the window) are left out.
void EraseSide(Vendaris& w, WindowRecord& win, std::vector<Cell>& buffer, Side side) {
  const Side run = InWindow(win, side);
  if (run.count == 0) return;
  w.VideoWriteCellLine(run.col, run.row, run.dx, run.dy, static_cast<unsigned>(run.count),
                       BufferCell(buffer, win, run.col, run.row), run.dx + run.dy * win.width);
}

}  // namespace

void DrawAnimationFrame(Vendaris& w, Coord x1, Coord y1, Coord x2, Coord y2, OutputMode mode,
                        FrameStyle style) {
  if (w.pc().checks.on()) [[unlikely]]
    checking::CheckPositions(w.pc().checks, "DrawAnimationFrame",
                             {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
  if (style == 0) {
    WindowRecord* win = w.current();
    if (win == nullptr) return;
    std::vector<Cell>& buffer = w.frames_from_background ? win->background : win->content;
    for (const Side& side : SidesOf(x1, y1, x2, y2)) EraseSide(w, *win, buffer, side);
    return;
  }
  if (mode > 1) {
    DrawFrame(w, x1, y1, x2, y2, mode, style);
    return;
  }
  const FrameChars chars = CharsOf(style);
  const std::array<uint8_t, 4> side_chars = {chars.top, chars.right, chars.bottom, chars.left};
  const std::array<Side, 4> sides = SidesOf(x1, y1, x2, y2);
  if (mode == 1) {
    // Into the content buffer only, as PutChar would put each cell: the
    // cells outside the window (all of them, without one) are left out.
    WindowRecord* win = w.current();
    if (win == nullptr) return;
    for (size_t i = 0; i < sides.size(); ++i) {
      const Side run = InWindow(*win, sides[i]);
      if (run.count == 0) continue;
      const Cell cell{side_chars[i], w.attr()};
      Cell* at = BufferCell(win->content, *win, run.col, run.row);
      const int step = run.dx + run.dy * win->width;
      for (int k = 0; k < run.count; ++k, at += step) *at = cell;
    }
    if (!chars.corners) return;
    DrawCell(w, x1, y1, mode, chars.top_left);
    DrawCell(w, x2, y1, mode, chars.top_right);
    DrawCell(w, x2, y2, mode, chars.bottom_right);
    DrawCell(w, x1, y2, mode, chars.bottom_left);
    return;
  }
  for (size_t i = 0; i < sides.size(); ++i) {
    const Cell cell{side_chars[i], w.attr()};
    w.VideoWriteCellLine(sides[i].col, sides[i].row, sides[i].dx, sides[i].dy,
                         static_cast<unsigned>(sides[i].count), &cell, 0);
  }
  if (!chars.corners) return;
  // The corners in DrawFrame's order, two to a line: the top ones from the
  // left, then the bottom ones from the right.
  const std::array<Cell, 2> top = {{{chars.top_left, w.attr()}, {chars.top_right, w.attr()}}};
  const std::array<Cell, 2> bottom = {
      {{chars.bottom_right, w.attr()}, {chars.bottom_left, w.attr()}}};
  w.VideoWriteCellLine(x1, y1, x2 - x1, 0, 2, top.data(), 1);
  w.VideoWriteCellLine(x2, y2, x1 - x2, 0, 2, bottom.data(), 1);
}

void DrawCell(Vendaris& w, Coord col, Coord row, OutputMode mode, uint8_t ch) {
  if (w.pc().checks.on()) [[unlikely]]
    checking::CheckPositions(w.pc().checks, "DrawCell", {{"col", col}, {"row", row}});
  switch (mode) {
    case 0:
      w.ShowChar(col, row, ch);
      break;
    case 1:
      w.PutChar(col, row, ch);
      break;
    case 2:
      w.PutShowChar(col, row, ch);
      break;
    default:
      break;
  }
}

void DrawFrame(Vendaris& w, Coord x1, Coord y1, Coord x2, Coord y2, OutputMode mode,
               FrameStyle style) {
  if (w.pc().checks.on()) [[unlikely]] {
    checking::CallCheck check(w.pc().checks, "DrawFrame");
    check.Pos("x1", x1).Pos("y1", y1).Pos("x2", x2).Pos("y2", y2).Num("mode", mode);
    check.Num("style", style);
    if (x2 < x1 || y2 < y1)
      check.Fault("the rectangle is inverted (x2 < x1 or y2 < y1): the sides do not make a frame");
    check.Send();
  }
  if (style == 0) {
    EraseFrame(w, x1, y1, x2, y2);
    return;
  }
  const FrameChars chars = CharsOf(style);
  VisitRing(
      x1, y1, x2, y2,
      [&](int col, int row, uint8_t ch) { DrawCell(w, Byte(col), Byte(row), mode, ch); }, chars);
  if (!chars.corners) return;
  DrawCell(w, x1, y1, mode, chars.top_left);
  DrawCell(w, x2, y1, mode, chars.top_right);
  DrawCell(w, x2, y2, mode, chars.bottom_right);
  DrawCell(w, x1, y2, mode, chars.bottom_left);
}

void SetShadow(Vendaris& w, uint8_t paper, uint8_t ink) {
  if (w.current() == nullptr) return;
  w.ApplyShadow(paper, ink);
}

}  // namespace vp

// Direct video output relative to the screen unit's text window, and the stack
// of whole-screen snapshots.
#include <algorithm>
#include <cstring>

#include <vendaris/windows/internal/cell_rows.h>
#include <vendaris/windows/internal/checking.h>
#include <vendaris/windows/vendaris.h>

namespace vp {

namespace {

using platform::VideoWrite;

// Stores cells into the shown video segment, each cell timed to the start of a
// horizontal retrace when the screen unit asks for snow checking.
class CellStore {
 public:
  explicit CellStore(platform::Platform& pc)
      : video_(pc.video),
        memory_(pc.video.Active()),
        columns_(static_cast<uint8_t>(pc.video.columns & 0xFF)),
        snow_(pc.crt.check_snow >= 1) {}

  // Byte offset of the cell at screen column col, row row (both from 0).
  size_t Offset(int col, int row) const {
    return 2 * (static_cast<size_t>(row) * columns_ + static_cast<size_t>(col));
  }

  void Store(size_t offset, Cell cell) {
    if (offset + 1 >= size_t{platform::VideoAdapter::kSegmentBytes}) return;
    if (snow_) WaitForRetrace();
    memory_[offset] = cell.ch;
    memory_[offset + 1] = cell.attr;
  }

  Cell Load(size_t offset) {
    if (offset + 1 >= size_t{platform::VideoAdapter::kSegmentBytes}) return Cell{};
    return Cell{memory_[offset], memory_[offset + 1]};
  }

  // A copy from the screen is synchronised like a store: on a snowing adapter
  // any access outside the retrace disturbs the picture.
  Cell Copy(size_t offset) {
    if (snow_) WaitForRetrace();
    return Load(offset);
  }

 private:
  // Lets a retrace that is already under way end, then waits for the next one
  // to begin, so the access falls inside a fresh retrace interval.
  void WaitForRetrace() {
    while ((video_.ReadStatusPort() & 1) != 0) {
    }
    while ((video_.ReadStatusPort() & 1) == 0) {
    }
  }

  platform::VideoAdapter& video_;
  uint8_t* memory_;
  uint8_t columns_;
  bool snow_;
};

using checking::ScreenCoordinate;

// Writes `length` cells from (col, row) of the text window, cut at its right
// edge; cell_at(i) gives the i-th cell of the run. The write is reported even
// when nothing of it lands in the window.
template <typename CellAt>
void WriteRun(platform::Platform& pc, uint8_t col, uint8_t row, size_t length, CellAt&& cell_at) {
  const platform::TextWindowEdges edges = pc.crt.Edges();
  const int x = ScreenCoordinate(col, edges.left, edges.right);
  const int y = ScreenCoordinate(row, edges.top, edges.bottom);
  size_t run = 0;
  if (x >= 0 && y >= 0 && length != 0) {
    run = std::min(length, static_cast<size_t>(edges.right - x + 1));
    CellStore store(pc);
    size_t offset = store.Offset(x, y);
    for (size_t i = 0; i < run; ++i, offset += 2) store.Store(offset, cell_at(i));
  }
  pc.video.NoteWrite(VideoWrite::Positioned, static_cast<unsigned>(run));
}

// Visits the text window's cells row by row from the top, each row from the
// left edge; visit(store, offset, k) handles the k-th cell in that order.
template <typename Visit>
void ForEachWindowCell(platform::Platform& pc, Visit&& visit) {
  const platform::TextWindowEdges edges = pc.crt.Edges();
  CellStore store(pc);
  size_t k = 0;
  for (int y = edges.top; y <= edges.bottom; ++y) {
    size_t offset = store.Offset(edges.left, y);
    for (int x = edges.left; x <= edges.right; ++x, offset += 2) visit(store, offset, k++);
  }
  pc.video.NoteWrite(VideoWrite::Block, static_cast<unsigned>(k));
}

}  // namespace

void WriteTextRun(platform::Platform& pc, uint8_t col, uint8_t row, std::string_view text,
                  uint8_t attr) {
  // A text argument carries a one-byte length.
  const size_t length = std::min<size_t>(text.size(), 255);
  WriteRun(pc, col, row, length, [&](size_t i) {
    return Cell{static_cast<uint8_t>(text[i]), attr};
  });
}

void WriteCharRun(platform::Platform& pc, uint8_t col, uint8_t row, uint8_t count, uint8_t ch,
                  uint8_t attr) {
  WriteRun(pc, col, row, count, [&](size_t) { return Cell{ch, attr}; });
}

void Vendaris::VideoWriteText(Coord col, Coord row, std::string_view text, uint8_t attr) {
  if (pc_.checks.on()) [[unlikely]] {
    checking::CallCheck check(pc_.checks, "VideoWriteText");
    check.Pos("col", col).Pos("row", row).Text(text).Num("attr", attr);
    checking::ScreenPlace(check, pc_, col, row);
    check.Send();
  }
  WriteTextRun(pc_, col, row, text, attr);
}

void Vendaris::VideoWriteChars(Coord col, Coord row, uint8_t count, uint8_t ch, uint8_t attr) {
  if (pc_.checks.on()) [[unlikely]] {
    checking::CallCheck check(pc_.checks, "VideoWriteChars");
    check.Pos("col", col).Pos("row", row).Num("count", count).Num("ch", ch).Num("attr", attr);
    checking::ScreenPlace(check, pc_, col, row);
    check.Send();
  }
  WriteCharRun(pc_, col, row, count, ch, attr);
}

void Vendaris::VideoWriteCellLine(int col, int row, int dx, int dy, unsigned count,
                                  const Cell* cells, std::ptrdiff_t cells_step) {
  if (count == 0) return;
  const auto n = static_cast<int>(count);
  // Positions are 8-bit: a line whose column or row runs past 255 (or below
  // 0) wraps round, and its cells between two ends inside the window need
  // not be inside it. Only a line that stays within 0..255 both ways is
  // straight on the screen.
  auto in_byte = [](int first, int step, int steps) {
    const long long end = first + static_cast<long long>(step) * steps;
    return first >= 0 && first <= 0xFF && end >= 0 && end <= 0xFF;
  };
  const int last = n - 1;
  const bool straight = in_byte(col, dx, last) && in_byte(row, dy, last);
  if (pc_.checks.on() && !straight) [[unlikely]] {
    checking::CallCheck(pc_.checks, "VideoWriteCellLine")
        .Num("col", col)
        .Num("row", row)
        .Num("dx", dx)
        .Num("dy", dy)
        .Num("count", count)
        .Fault("the line's columns or rows leave 0..255 and wrap round in 8 bits")
        .Send();
  }
  if (pc_.crt.check_snow >= 1) {
    for (int i = 0; i < n; ++i) {
      const Cell& cell = cells[i * cells_step];
      WriteCharRun(pc_, static_cast<uint8_t>(col + i * dx), static_cast<uint8_t>(row + i * dy), 1,
                   cell.ch, cell.attr);
    }
    return;
  }
  const platform::TextWindowEdges edges = pc_.crt.Edges();
  auto screen_x = [&](int i) {
    return ScreenCoordinate(static_cast<uint8_t>(col + i * dx), edges.left, edges.right);
  };
  auto screen_y = [&](int i) {
    return ScreenCoordinate(static_cast<uint8_t>(row + i * dy), edges.top, edges.bottom);
  };
  const int x0 = screen_x(0), y0 = screen_y(0), x1 = screen_x(last), y1 = screen_y(last);
  const int columns = pc_.video.columns & 0xFF;
  const int first_offset = 2 * (y0 * columns + x0), last_offset = 2 * (y1 * columns + x1);
  unsigned landed = 0;
  if (x0 >= 0 && y0 >= 0 && x1 >= 0 && y1 >= 0 && straight &&
      std::max(first_offset, last_offset) + 1 < platform::VideoAdapter::kSegmentBytes) {
    // Both ends lie in the text window and nothing wraps between them, so
    // every cell between them lies in it too: one tight pass. (The cells of
    // one pass are distinct, except in a line that does not move, where the
    // last cell stays.)
    uint8_t* at = pc_.video.Active() + first_offset;
    const std::ptrdiff_t step = 2 * (static_cast<std::ptrdiff_t>(dy) * columns + dx);
    // The rows of a ring, the most of its cells, are stored by the row
    // routines; any other line cell by cell.
    static_assert(sizeof(Cell) == 2, "a cell is stored as its two bytes");
    if ((step == 2 || step == -2) && cells_step == 0) {
      // A row of one cell, leftwards made from the far end: the same stores.
      if (step < 0) at -= 2 * last;
      cell_rows::Fill(at, cells->ch, cells->attr, static_cast<size_t>(n));
    } else if ((step == 2 && cells_step == 1) || (step == -2 && cells_step == -1)) {
      // A row of a buffer, leftwards also copied from the far end.
      if (step < 0) {
        at -= 2 * last;
        cells -= last;
      }
      cell_rows::Copy(at, reinterpret_cast<const uint8_t*>(cells), 2 * static_cast<size_t>(n));
    } else {
      for (int i = 0; i < n; ++i, at += step, cells += cells_step)
        std::memcpy(at, cells, sizeof(Cell));
    }
    landed = count;
  } else {
    CellStore store(pc_);
    for (int i = 0; i < n; ++i) {
      const int x = screen_x(i), y = screen_y(i);
      if (x < 0 || y < 0) continue;
      store.Store(store.Offset(x, y), cells[i * cells_step]);
      ++landed;
    }
  }
  pc_.video.NoteWrites(VideoWrite::Positioned, count, landed);
}

void Vendaris::VideoFillWindow(uint8_t ch, uint8_t attr) {
  ForEachWindowCell(pc_, [&](CellStore& store, size_t offset, size_t) {
    store.Store(offset, Cell{ch, attr});
  });
}

void Vendaris::VideoSaveWindow(Cell* buffer) {
  ForEachWindowCell(
      pc_, [&](CellStore& store, size_t offset, size_t k) { buffer[k] = store.Copy(offset); });
}

void Vendaris::VideoRestoreWindow(const Cell* buffer) {
  ForEachWindowCell(
      pc_, [&](CellStore& store, size_t offset, size_t k) { store.Store(offset, buffer[k]); });
}

uint16_t Vendaris::WindowSaveSize() const {
  const platform::TextWindowEdges edges = pc_.crt.Edges();
  return static_cast<uint16_t>((edges.right - edges.left + 1) * (edges.bottom - edges.top + 1) * 2);
}

void Vendaris::PushScreen() {
  // The BIOS cursor, so that a cursor parked below the screen is kept as it is.
  const auto col = static_cast<uint8_t>(pc_.video.cursor_col() + 1);
  const auto row = static_cast<uint8_t>(pc_.video.cursor_row() + 1);
  pc_.crt.Window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  snapshots_.push_back(std::make_unique<ScreenSnapshot>());
  ScreenSnapshot& snap = *snapshots_.back();
  VideoSaveWindow(snap.image.data());
  snap.cursor_col = col;
  snap.cursor_row = row;
  SelectWindow(0);
}

void Vendaris::PopScreen() {
  if (pc_.checks.on() && snapshots_.empty()) [[unlikely]]
    checking::CallCheck(pc_.checks, "PopScreen")
        .Fault("the snapshot stack is empty: the screen is left as it is")
        .Send();
  if (snapshots_.empty()) return;
  pc_.crt.Window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  const ScreenSnapshot& snap = *snapshots_.back();
  VideoRestoreWindow(snap.image.data());
  pc_.video.SetCursorPosition(0, static_cast<uint8_t>(snap.cursor_row - 1),
                              static_cast<uint8_t>(snap.cursor_col - 1));
  snapshots_.pop_back();
  SelectWindow(0);
}

void Vendaris::DropScreen() {
  if (pc_.checks.on() && snapshots_.empty()) [[unlikely]]
    checking::CallCheck(pc_.checks, "DropScreen")
        .Fault("the snapshot stack is empty: nothing is dropped")
        .Send();
  if (!snapshots_.empty()) snapshots_.pop_back();
}

}  // namespace vp

// The windows' content and background buffers: cell access, Put/Show/PutShow
// output, painting and hiding, moving, and the see-through shadow.
#include <algorithm>
#include <cstring>

#include <vendaris/windows/internal/cell_rows.h>
#include <vendaris/windows/internal/checking.h>
#include <vendaris/windows/vendaris.h>

namespace vp {

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

// Text arguments are copied into short strings of at most 79 characters.
std::string_view Cut(std::string_view text) { return text.substr(0, kMaxText); }

uint8_t Byte(int v) { return static_cast<uint8_t>(v); }

// Index of screen column x, row y (both 1-based) in a whole-screen image.
size_t ScreenIndex(int x, int y) { return static_cast<size_t>((y - 1) * kScreenColumns + x - 1); }

enum Buffer { kContent, kBackground };

// Cell (col, row) of one of the window's buffers; nullptr outside the window.
Cell* BufferCell(WindowRecord& win, Buffer buffer, int col, int row) {
  return buffer == kBackground ? win.BackgroundAt(col, row) : win.ContentAt(col, row);
}

// The same for the current window; nullptr without one.
Cell* CurrentCell(Vendaris& w, Buffer buffer, int col, int row) {
  WindowRecord* win = w.current();
  return win != nullptr ? BufferCell(*win, buffer, col, row) : nullptr;
}

// Writes the (already cut) text into the content buffer from (col, row), cut
// at the window's right edge.
void PutCutText(Vendaris& w, uint8_t col, uint8_t row, std::string_view text) {
  WindowRecord* win = w.current();
  if (win == nullptr || col > win->width || row < 1 || row > win->height) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(win->width - col + 1));
  // PutChar for each character, straight into the row: column 0 lies outside
  // the window and is left out.
  Cell* line = &win->content[static_cast<size_t>(row - 1) * win->width];
  for (size_t i = col == 0 ? 1 : 0; i < n; ++i)
    line[col + i - 1] = Cell{static_cast<uint8_t>(text[i]), w.attr()};
}

// A cell is stored as in video memory: the character, then its attribute.
static_assert(sizeof(Cell) == 2, "a window row is copied to and from video memory as bytes");

// True when a window's rows may be copied straight between its buffers and
// the shown video memory: without snow checking no store waits for a
// retrace, and the BIOS column count is the 80 the rectangles are laid on.
// The copies leave the same memory as a whole-screen save, compose and
// restore, and the video observer is told the same writes.
bool RowCopies(platform::Platform& pc) {
  return pc.crt.check_snow == 0 && pc.video.columns == kScreenColumns;
}

constexpr unsigned kScreenCells = unsigned{kScreenColumns} * kScreenRows;

// Where screen row y (1-based) of the window begins in the shown video memory.
uint8_t* ScreenRow(platform::Platform& pc, const WindowRecord& win, int y) {
  return pc.video.Active() + 2 * ScreenIndex(win.x1, y);
}

// Copies the window's rows between one of its buffers (rows packed one after
// another) and the screen (rows 80 cells apart); a window as wide as the
// screen is a single copy.
enum Direction { kToScreen, kFromScreen };
void CopyRows(platform::Platform& pc, WindowRecord& win, std::vector<Cell>& cells,
              Direction direction) {
  uint8_t* screen = ScreenRow(pc, win, win.y1);
  uint8_t* buffer = reinterpret_cast<uint8_t*>(cells.data());
  const size_t row_bytes = size_t{win.width} * sizeof(Cell);
  const size_t rows = win.width == kScreenColumns ? 1 : win.height;
  const size_t bytes = win.width == kScreenColumns ? row_bytes * win.height : row_bytes;
  for (size_t r = 0; r < rows; ++r, screen += 2 * kScreenColumns, buffer += row_bytes) {
    if (rows == 1) {
      std::memcpy(direction == kToScreen ? screen : buffer,
                  direction == kToScreen ? buffer : screen, bytes);
    } else if (direction == kToScreen) {
      cell_rows::Copy(screen, buffer, bytes);
    } else {
      cell_rows::Copy(buffer, screen, bytes);
    }
  }
}

// Composes one of the current window's buffers into a copy of the whole screen
// and writes the copy back in one pass, so the window appears at once.
void PaintOverScreen(Vendaris& w, Buffer buffer) {
  WindowRecord* win = w.current();
  if (win == nullptr) return;
  w.pc().crt.Window(1, 1, kScreenColumns, kScreenRows);
  if (RowCopies(w.pc())) {
    platform::Platform& pc = w.pc();
    pc.video.NoteWrite(platform::VideoWrite::Block, kScreenCells);  // the screen saved
    CopyRows(pc, *win, buffer == kBackground ? win->background : win->content, kToScreen);
    pc.video.NoteWrite(platform::VideoWrite::Block, kScreenCells);  // and written back
    w.SelectWindow(0);
    return;
  }
  std::vector<Cell> image(size_t{kScreenColumns} * kScreenRows);
  w.VideoSaveWindow(image.data());
  for (int y = win->y1; y <= win->y2; ++y) {
    for (int x = win->x1; x <= win->x2; ++x) {
      const int col = x - win->x1 + 1;
      const int row = y - win->y1 + 1;
      image[ScreenIndex(x, y)] = *BufferCell(*win, buffer, col, row);
    }
  }
  w.VideoRestoreWindow(image.data());
  w.SelectWindow(0);
}

// The checks of the cell and text operations, made only with checking on.
// In a buffer: the current window and the position in it; on the screen:
// the position in the text window; and the text.
enum Places : unsigned { kInBuffer = 1, kOnScreen = 2 };
void CheckCellCall(Vendaris& w, const char* call, Coord col, Coord row, unsigned places,
                   const int* ch, const std::string_view* text) {
  checking::CallCheck check(w.pc().checks, call);
  check.Pos("col", col).Pos("row", row);
  if (ch != nullptr) check.Num("ch", *ch);
  if (text != nullptr) check.Text(*text);
  if ((places & kInBuffer) != 0) checking::WindowPlace(check, w, col, row);
  if ((places & kOnScreen) != 0) checking::ScreenPlace(check, w.pc(), col, row);
  check.Send();
}

void CheckCell(Vendaris& w, const char* call, Coord col, Coord row, unsigned places, int ch) {
  CheckCellCall(w, call, col, row, places, &ch, nullptr);
}

void CheckText(Vendaris& w, const char* call, Coord col, Coord row, unsigned places,
               std::string_view text) {
  CheckCellCall(w, call, col, row, places, nullptr, &text);
}

void CheckWindowCall(Vendaris& w, const char* call) {
  checking::CallCheck check(w.pc().checks, call);
  checking::NeedsWindow(check, w);
  check.Send();
}

}  // namespace

void Vendaris::PutCell(Coord col, Coord row, uint8_t ch, uint8_t attr) {
  if (pc_.checks.on()) [[unlikely]]
    CheckCell(*this, "PutCell", col, row, kInBuffer, ch);
  if (Cell* cell = CurrentCell(*this, kContent, col, row)) *cell = Cell{ch, attr};
}

Cell Vendaris::GetCell(Coord col, Coord row) {
  if (pc_.checks.on()) [[unlikely]]
    CheckCellCall(*this, "GetCell", col, row, kInBuffer, nullptr, nullptr);
  const Cell* cell = CurrentCell(*this, kContent, col, row);
  return cell != nullptr ? *cell : Cell{};
}

void Vendaris::PutBackCell(Coord col, Coord row, uint8_t ch, uint8_t attr) {
  if (pc_.checks.on()) [[unlikely]]
    CheckCell(*this, "PutBackCell", col, row, kInBuffer, ch);
  if (Cell* cell = CurrentCell(*this, kBackground, col, row)) *cell = Cell{ch, attr};
}

Cell Vendaris::GetBackCell(Coord col, Coord row) {
  if (pc_.checks.on()) [[unlikely]]
    CheckCellCall(*this, "GetBackCell", col, row, kInBuffer, nullptr, nullptr);
  const Cell* cell = CurrentCell(*this, kBackground, col, row);
  return cell != nullptr ? *cell : Cell{};
}

void Vendaris::CaptureBackground() {
  if (current() == nullptr) return;
  if (RowCopies(pc_)) {
    // What the snapshot would do, without keeping one: the same text window,
    // the same reported save and the same reselection.
    pc_.crt.Window(1, 1, kScreenColumns, kScreenRows);
    pc_.video.NoteWrite(platform::VideoWrite::Block, kScreenCells);
    SelectWindow(0);
    WindowRecord& win = *current();
    CopyRows(pc_, win, win.background, kFromScreen);
    return;
  }
  PushScreen();
  // The snapshot re-selects the current slot, so the window is looked up again.
  WindowRecord& win = *current();
  const ScreenSnapshot& snap = *snapshots_.back();
  for (int col = 1; col <= win.width; ++col) {
    for (int row = 1; row <= win.height; ++row) {
      const int x = win.x1 + col - 1;
      const int y = win.y1 + row - 1;
      *win.BackgroundAt(col, row) = snap.image[ScreenIndex(x, y)];
    }
  }
  DropScreen();
}

void Vendaris::PutChar(Coord col, Coord row, uint8_t ch) {
  if (pc_.checks.on()) [[unlikely]]
    CheckCell(*this, "PutChar", col, row, kInBuffer, ch);
  if (Cell* cell = CurrentCell(*this, kContent, col, row)) *cell = Cell{ch, attr_};
}

void Vendaris::ShowChar(Coord col, Coord row, uint8_t ch) {
  if (pc_.checks.on()) [[unlikely]]
    CheckCell(*this, "ShowChar", col, row, kOnScreen, ch);
  WriteCharRun(pc_, col, row, 1, ch, attr_);
}

void Vendaris::PutShowChar(Coord col, Coord row, uint8_t ch) {
  if (pc_.checks.on()) [[unlikely]]
    CheckCell(*this, "PutShowChar", col, row, kInBuffer | kOnScreen, ch);
  if (Cell* cell = CurrentCell(*this, kContent, col, row)) *cell = Cell{ch, attr_};
  WriteCharRun(pc_, col, row, 1, ch, attr_);
}

void Vendaris::PutText(Coord col, Coord row, std::string_view text) {
  if (pc_.checks.on()) [[unlikely]]
    CheckText(*this, "PutText", col, row, kInBuffer, text);
  PutCutText(*this, col, row, Cut(text));
}

void Vendaris::ShowText(Coord col, Coord row, std::string_view text) {
  if (pc_.checks.on()) [[unlikely]]
    CheckText(*this, "ShowText", col, row, kOnScreen, text);
  WriteTextRun(pc_, col, row, Cut(text), attr_);
}

void Vendaris::PutShowText(Coord col, Coord row, std::string_view text) {
  if (pc_.checks.on()) [[unlikely]]
    CheckText(*this, "PutShowText", col, row, kInBuffer | kOnScreen, text);
  const std::string_view cut = Cut(text);
  WriteTextRun(pc_, col, row, cut, attr_);
  PutCutText(*this, col, row, cut);
}

void Vendaris::ClearWindow() {
  if (pc_.checks.on()) [[unlikely]]
    CheckWindowCall(*this, "ClearWindow");
  WindowRecord* win = current();
  if (win == nullptr) return;
  cell_rows::Fill(reinterpret_cast<uint8_t*>(win->content.data()), 32, attr_, win->content.size());
}

void Vendaris::RefreshWindow(uint8_t slot) {
  if (pc_.checks.on() && slot > kSlotCount) [[unlikely]]
    checking::CallCheck(pc_.checks, "RefreshWindow")
        .Num("slot", slot)
        .Fault("there are only slots 0..32: the call is ignored")
        .Send();
  if (slot > kSlotCount) return;
  if (slot != 0) SelectWindow(slot);
  WindowRecord* win = current();
  if (win == nullptr) return;
  // One positioned write per cell, column by column from the top: each
  // column is one VideoWriteCellLine.
  for (int col = 1; col <= win->width; ++col)
    VideoWriteCellLine(col, 1, 0, 1, win->height, &win->content[static_cast<size_t>(col - 1)],
                       win->width);
}

void Vendaris::ShowWindow() {
  if (pc_.checks.on()) [[unlikely]]
    CheckWindowCall(*this, "ShowWindow");
  PaintOverScreen(*this, kContent);
}

void Vendaris::HideWindow() {
  if (pc_.checks.on()) [[unlikely]]
    CheckWindowCall(*this, "HideWindow");
  PaintOverScreen(*this, kBackground);
}

void Vendaris::RemoveWindow() {
  HideWindow();
  CloseWindow();
}

void Vendaris::MoveWindow(Coord x, Coord y) {
  WindowRecord* win = current();
  // Worked out in full integers: the moved window must lie wholly on the screen.
  const bool refused = win == nullptr || x < 1 || y < 1 || x + win->width - 1 > kScreenColumns ||
                       y + win->height - 1 > kScreenRows;
  if (pc_.checks.on()) [[unlikely]] {
    checking::CallCheck check(pc_.checks, "MoveWindow");
    check.Pos("x", x).Pos("y", y);
    checking::NeedsWindow(check, *this);
    if (win != nullptr && refused)
      check.Fault(checking::Describe(*win, current_slot_) +
                  " would not lie wholly on the 80x25 screen: it is not moved");
    check.Send();
  }
  if (refused) return;
  HideWindow();
  win->x1 = x;
  win->y1 = y;
  win->x2 = Byte(x + win->width - 1);
  win->y2 = Byte(y + win->height - 1);
  pc_.crt.Window(win->x1, win->y1, win->x2, win->y2);
  CaptureBackground();
  if (win->shadow) ApplyShadow(win->shadow_paper, win->shadow_ink);
  ShowWindow();
}

void Vendaris::ApplyShadow(uint8_t paper, uint8_t ink) {
  WindowRecord* win = current();
  if (win == nullptr) return;
  win->shadow = true;
  win->shadow_paper = paper;
  win->shadow_ink = ink;
  win->shadow_attr = AttrOf(paper, ink);
  // The last row from the left, then the last column from the top.
  const size_t width = win->width;
  const size_t last_row = (win->height - size_t{1}) * width;
  for (size_t col = 0; col < width; ++col) {
    Cell cell = win->background[last_row + col];
    if (col != 0) cell.attr = win->shadow_attr;
    win->content[last_row + col] = cell;
  }
  for (size_t row = 0; row < win->height; ++row) {
    const size_t at = row * width + width - 1;
    Cell cell = win->background[at];
    if (row != 0) cell.attr = win->shadow_attr;
    win->content[at] = cell;
  }
}

}  // namespace vp

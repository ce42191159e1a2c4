// Window slots and records: start-up defaults, colours, opening, selecting and
// closing windows.
#include <vendaris/windows/vendaris.h>

#include <string>

#include <vendaris/windows/internal/checking.h>

namespace vp {

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

// The BIOS row just below the 25 visible rows (counted from 0): a cursor there is not seen.
constexpr uint8_t kParkedCursorRow = 25;

// Cell (col, row), 1-based, of one of a window's buffers; nullptr outside the
// window or beyond the buffer.
Cell* CellIn(std::vector<Cell>& cells, uint8_t width, uint8_t height, int col, int row) {
  if (col < 1 || row < 1 || col > width || row > height) return nullptr;
  const size_t index = static_cast<size_t>((row - 1) * width + (col - 1));
  return index < cells.size() ? &cells[index] : nullptr;
}

// Why OpenWindow refuses a rectangle, or nullptr when it takes it.
const char* RefusedRectangle(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || x1 > kScreenColumns || y1 < 1 || y1 > kScreenRows)
    return "the top-left corner is not on the 80x25 screen";
  if (x2 < x1 || y2 < y1) return "the rectangle is inverted (x2 < x1 or y2 < y1)";
  if (x2 > kScreenColumns || y2 > kScreenRows)
    return "the bottom-right corner is not on the 80x25 screen";
  return nullptr;
}

void CheckSlot(const platform::CallChecks& checks, const char* call, uint8_t slot) {
  if (slot <= kSlotCount) return;
  checking::CallCheck(checks, call)
      .Num("slot", slot)
      .Fault("there are only slots 0..32: the call is ignored")
      .Send();
}

}  // namespace

Cell* WindowRecord::ContentAt(int col, int row) { return CellIn(content, width, height, col, row); }

Cell* WindowRecord::BackgroundAt(int col, int row) {
  return CellIn(background, width, height, col, row);
}

Vendaris::Vendaris(platform::Platform pc) : pc_(pc) { InitWindows(); }

void Vendaris::InitWindows() {
  for (auto& slot : slots_) slot.clear();
  current_slot_ = 1;
  editor.insert_mode = true;
  snapshots_.clear();
  cursor_hide = true;
  paper_ = 0;
  ink_ = 15;
  attr_ = 15;
  frames_from_background = false;
  editor.replace_on_first_key = false;
  editor.field_colouring = false;
  editor.input_mode = input_mode::kAny;
  // The field-colouring colour pairs are left as they are (0 from construction).
}

void Vendaris::SetInk(uint8_t ink) {
  ink_ = ink;
  attr_ = AttrOf(paper_, ink_);
}

void Vendaris::SetPaper(uint8_t paper) {
  paper_ = paper;
  attr_ = AttrOf(paper_, ink_);
}

WindowRecord* Vendaris::current() {
  auto& slot = slots_[current_slot_];
  return slot.empty() ? nullptr : slot.back().get();
}

size_t Vendaris::windows_in_slot(uint8_t slot) const {
  if (slot < 1 || slot > kSlotCount) return 0;
  return slots_[slot].size();
}

void Vendaris::SelectWindow(uint8_t slot) {
  if (pc_.checks.on()) [[unlikely]]
    CheckSlot(pc_.checks, "SelectWindow", slot);
  if (slot > kSlotCount) return;
  if (slot != 0) current_slot_ = slot;
  frames_from_background = false;
  WindowRecord* win = current();
  if (win == nullptr) return;
  pc_.crt.Window(win->x1, win->y1, win->x2, win->y2);
  if (cursor_hide) pc_.video.SetCursorPosition(0, kParkedCursorRow, 0);
  SetPaper(win->paper);
  SetInk(win->ink);
}

void Vendaris::OpenWindow(Coord x1, Coord y1, Coord x2, Coord y2, uint8_t paper, uint8_t ink) {
  const char* refused = RefusedRectangle(x1, y1, x2, y2);
  if (pc_.checks.on()) [[unlikely]] {
    checking::CallCheck check(pc_.checks, "OpenWindow");
    check.Pos("x1", x1).Pos("y1", y1).Pos("x2", x2).Pos("y2", y2);
    check.Num("paper", paper).Num("ink", ink);
    if (refused != nullptr) check.Fault(std::string(refused) + ": no window is opened");
    check.Send();
  }
  if (refused != nullptr) return;

  auto win = std::make_unique<WindowRecord>();
  win->x1 = x1;
  win->y1 = y1;
  win->x2 = x2;
  win->y2 = y2;
  win->width = static_cast<uint8_t>(x2 - x1 + 1);
  win->height = static_cast<uint8_t>(y2 - y1 + 1);
  win->serial = ++windows_opened_;
  win->paper = paper;
  win->ink = ink;
  const size_t cells = size_t{win->width} * win->height;
  win->content.assign(cells, Cell{32, AttrOf(paper, ink)});
  win->background.resize(cells);
  slots_[current_slot_].push_back(std::move(win));

  // Selecting the new window sets the text window to its rectangle and the
  // package's colours to its own.
  SelectWindow(current_slot_);
  CaptureBackground();
}

void Vendaris::CloseWindow() {
  auto& slot = slots_[current_slot_];
  if (pc_.checks.on() && slot.empty()) [[unlikely]]
    checking::CallCheck(pc_.checks, "CloseWindow")
        .Fault("slot " + std::to_string(current_slot_) + " has no open window: nothing is closed")
        .Send();
  if (!slot.empty()) slot.pop_back();
  SelectWindow(current_slot_);
}

}  // namespace vp

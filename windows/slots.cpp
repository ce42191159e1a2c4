// Window slots and records: start-up defaults, colours, opening, selecting and
// closing windows.
#include "windows/vendaris.h"

namespace vp {

namespace {

// The BIOS row just below the 25 visible rows (counted from 0): a cursor there is not seen.
constexpr uint8_t kParkedCursorRow = 25;

// ink + paper x 16 in one byte: inks above 15 reach the blink bit, papers of 16
// and more lose their high bits.
uint8_t AttrOf(uint8_t paper, uint8_t ink) { return static_cast<uint8_t>(ink + paper * 16); }

}  // namespace

Cell* WindowRecord::ContentAt(int col, int row) {
  if (col < 1 || row < 1 || col > width || row > height) return nullptr;
  const size_t index = static_cast<size_t>((row - 1) * width + (col - 1));
  return index < content.size() ? &content[index] : nullptr;
}

Cell* WindowRecord::BackgroundAt(int col, int row) {
  if (col < 1 || row < 1 || col > width || row > height) return nullptr;
  const size_t index = static_cast<size_t>((row - 1) * width + (col - 1));
  return index < background.size() ? &background[index] : nullptr;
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
  editor.input_mode = 0;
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

void Vendaris::OpenWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t paper,
                          uint8_t ink) {
  if (x1 < 1 || x1 > 80 || y1 < 1 || y1 > 25) return;
  if (x2 < x1 || x2 > 80 || y2 < y1 || y2 > 25) return;

  auto& slot = slots_[current_slot_];
  slot.push_back(std::make_unique<WindowRecord>());
  WindowRecord& win = *slot.back();
  win.x1 = x1;
  win.y1 = y1;
  win.x2 = x2;
  win.y2 = y2;
  pc_.crt.Window(x1, y1, x2, y2);
  win.width = static_cast<uint8_t>(x2 - x1 + 1);
  win.height = static_cast<uint8_t>(y2 - y1 + 1);
  const size_t cells = size_t{win.width} * win.height;
  win.content.resize(cells);
  win.background.resize(cells);
  win.paper = paper;
  win.ink = ink;
  win.shadow = false;
  win.shadow_paper = 0;
  win.shadow_ink = 15;
  win.shadow_attr = 15;

  SetPaper(paper);
  SetInk(ink);
  for (Cell& cell : win.content) cell = Cell{32, attr_};

  SelectWindow(current_slot_);
  SetInk(ink);
  SetPaper(paper);
  CaptureBackground();
}

void Vendaris::CloseWindow() {
  auto& slot = slots_[current_slot_];
  if (!slot.empty()) slot.pop_back();
  SelectWindow(current_slot_);
}

}  // namespace vp

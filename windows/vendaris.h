// The window package Vendaris: 32 window slots, each a stack of open windows;
// colours and the current attribute; direct video output cut at the screen
// unit's text window; whole-screen snapshots; the windows' content and
// background buffers with the Put/Show/PutShow output and redraw.
//
// All state lives in one Vendaris object, so two packages (for example on two
// headless machines) can live side by side.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/platform/names.h>
#include <vendaris/platform/platform.h>

namespace vp {

// A screen cell: the character code (CP866), then its attribute, as in video memory.
struct Cell {
  uint8_t ch = 32;
  uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The attribute byte of ink on paper: ink + paper x 16 in one byte, so inks
// above 15 reach the blink bit and papers of 16 and more lose their high bits.
constexpr uint8_t AttrOf(uint8_t paper, uint8_t ink) {
  return static_cast<uint8_t>(ink + paper * 16);
}

inline constexpr int kSlotCount = 32;
inline constexpr size_t kMaxText = 79;  // text arguments are cut to 79 characters

struct WindowRecord {
  // Told apart from every other window the package opened: checks of a menu
  // drawn into another window than its own compare it.
  uint32_t serial = 0;
  uint8_t paper = 0;
  uint8_t ink = 15;
  uint8_t x1 = 1, y1 = 1, x2 = 1, y2 = 1;  // screen rectangle, 1-based
  std::vector<Cell> background;            // width x height cells, row order
  std::vector<Cell> content;               // width x height cells, row order
  uint8_t width = 1;
  uint8_t height = 1;
  bool shadow = false;
  uint8_t shadow_paper = 0;
  uint8_t shadow_ink = 15;
  uint8_t shadow_attr = 15;

  // Cell (col, row), 1-based; nullptr outside the window.
  Cell* ContentAt(int col, int row);
  Cell* BackgroundAt(int col, int row);
};

// A whole-screen snapshot: the cursor (1-based, whole screen) and 2000 cells.
struct ScreenSnapshot {
  uint8_t cursor_col = 1;
  uint8_t cursor_row = 1;
  std::array<Cell, 2000> image{};
};

// Settings of the line editor, held by the window package.
struct EditorSettings {
  bool insert_mode = true;
  bool replace_on_first_key = false;
  bool field_colouring = false;
  uint8_t field_paper = 0, field_ink = 0;
  uint8_t replace_paper = 0, replace_ink = 0;
  uint8_t input_mode = vp::input_mode::kAny;  // the characters let in (platform/names.h)
};

class Vendaris {
 public:
  // Runs InitWindows.
  explicit Vendaris(platform::Platform pc);
  Vendaris(const Vendaris&) = delete;
  Vendaris& operator=(const Vendaris&) = delete;

  platform::Platform& pc() { return pc_; }

  // Positions are Coord (platform/checks.h): taken in 8 bits as the DOS
  // packages took them. With the platform's checking on (pc().checks), a
  // refused or ignored call, a position that wrapped and text that looks
  // like UTF-8 are reported; the calls behave the same either way.

  // ---- slots, colours, windows
  // Slot numbers above 32 lie outside the slot tables: SelectWindow and
  // RefreshWindow ignore such a call altogether.
  void InitWindows();
  void SetInk(uint8_t ink);
  void SetPaper(uint8_t paper);
  void SelectWindow(uint8_t slot);
  void OpenWindow(Coord x1, Coord y1, Coord x2, Coord y2, uint8_t paper, uint8_t ink);
  void CloseWindow();

  // ---- direct video output, relative to the screen unit's text window
  void VideoWriteText(Coord col, Coord row, std::string_view text, uint8_t attr);
  void VideoWriteChars(Coord col, Coord row, uint8_t count, uint8_t ch, uint8_t attr);
  // `count` writes of one cell each along a straight line: cell i goes to
  // (col + i * dx, row + i * dy) of the text window, each position taken in
  // 8 bits (past 255 it wraps round to 0), and is cells[i * cells_step] (a
  // step of 0 writes one cell throughout); each is cut at the text window
  // like VideoWriteChars of one cell, and they are stored in this order.
  // With snow checking on they are those VideoWriteChars calls, every store
  // waiting for its retrace; with it off the same cells are stored, a line
  // that lies straight on the screen in one pass, and the video observer
  // hears of them once, as the writes they stand for (VideoAdapter::NoteWrites).
  void VideoWriteCellLine(int col, int row, int dx, int dy, unsigned count, const Cell* cells,
                          std::ptrdiff_t cells_step);
  void VideoFillWindow(uint8_t ch, uint8_t attr);
  void VideoSaveWindow(Cell* buffer);
  void VideoRestoreWindow(const Cell* buffer);
  uint16_t WindowSaveSize() const;

  // ---- snapshot stack
  void PushScreen();
  void PopScreen();
  void DropScreen();
  size_t snapshot_depth() const { return snapshots_.size(); }

  // ---- cell access on the current window
  // A position outside 1..width, 1..height is ignored by the Put operations;
  // GetCell and GetBackCell return a blank Cell{} for it, and for an empty slot.
  // Operations that need a window do nothing when the current slot is empty;
  // the Show operations still write to the screen.
  void PutCell(Coord col, Coord row, uint8_t ch, uint8_t attr);
  Cell GetCell(Coord col, Coord row);
  void PutBackCell(Coord col, Coord row, uint8_t ch, uint8_t attr);
  Cell GetBackCell(Coord col, Coord row);
  void CaptureBackground();

  // ---- character and text output in the current attribute
  void PutChar(Coord col, Coord row, uint8_t ch);
  void ShowChar(Coord col, Coord row, uint8_t ch);
  void PutShowChar(Coord col, Coord row, uint8_t ch);
  void PutText(Coord col, Coord row, std::string_view text);
  void ShowText(Coord col, Coord row, std::string_view text);
  void PutShowText(Coord col, Coord row, std::string_view text);

  // ---- whole-window operations
  void ClearWindow();
  void RefreshWindow(uint8_t slot);
  void ShowWindow();
  void HideWindow();
  void RemoveWindow();
  void MoveWindow(Coord x, Coord y);

  // Gives the current window a see-through shadow in these colours: sets the
  // record's shadow flag and colours and recomputes the last row and column of
  // the content buffer from the background. The drawing package's SetShadow
  // forwards here, and MoveWindow re-applies it after taking the new background.
  void ApplyShadow(uint8_t paper, uint8_t ink);

  // ---- package state
  uint8_t current_slot() const { return current_slot_; }
  uint8_t attr() const { return attr_; }
  uint8_t paper() const { return paper_; }
  uint8_t ink() const { return ink_; }
  // The current window (top of the current slot), or nullptr when it is empty.
  WindowRecord* current();
  size_t windows_in_slot(uint8_t slot) const;
  bool cursor_hide = true;
  bool frames_from_background = false;
  EditorSettings editor;

 private:
  platform::Platform pc_;
  // Slots 1..32 (index 0 unused); each a stack of windows, top at the back.
  std::array<std::vector<std::unique_ptr<WindowRecord>>, kSlotCount + 1> slots_;
  std::vector<std::unique_ptr<ScreenSnapshot>> snapshots_;
  uint8_t current_slot_ = 1;
  uint32_t windows_opened_ = 0;
  uint8_t paper_ = 0;
  uint8_t ink_ = 15;
  uint8_t attr_ = 15;
};

}  // namespace vp

#pragma GCC visibility pop

// How a frame is spelled for one terminal: the cursor's moves, the text
// attributes and colours, erases and repeats, each from the terminal's own
// terminfo strings (TerminalStrings) and each chosen for the fewest bytes,
// all into one buffer that the presenter sends in one write. The writer
// follows where the terminal's cursor is and what its attributes are, as far
// as its own output tells; Forget() drops that after anyone else has written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/machines/terminal/internal/terminfo.h>

namespace vp::platform::terminal {

// The attributes and colours text is written in. A colour of -1 is the
// terminal's default; `flags` are StyleFlag bits (cell_style.h).
struct Pen {
  uint8_t flags = 0;
  int8_t fg = -1, bg = -1;
  friend bool operator==(const Pen&, const Pen&) = default;
};

class FrameWriter {
 public:
  FrameWriter() = default;
  explicit FrameWriter(TerminalStrings strings);

  // The terminal's size, for the moves' bounds.
  void SetSize(int rows, int cols);
  // Where the cursor is and which attributes are on are no longer known.
  void Forget();

  // What has been written since the last Take, and that taken away.
  const std::string& buffer() const { return out_; }
  std::string Take();

  // The cursor, at a cell (0-based, the terminal's rows and columns).
  void MoveTo(int row, int col);
  // The bytes MoveTo would write from where the cursor is.
  int MoveCost(int row, int col) const { return MoveCostFrom(row_, col_, row, col); }
  // The same from another cell (a column of -1: unknown).
  int MoveCostFrom(int from_row, int from_col, int row, int col) const;
  bool at(int row, int col) const { return row_ == row && col_ == col; }

  void SetPen(const Pen& pen);
  // The pen is known and is `pen`.
  bool pen_is(const Pen& pen) const { return pen_known_ && pen_ == pen; }

  // One cell's glyph (its bytes in the terminal's character set); the
  // cursor moves on by one cell.
  void Put(std::string_view glyph);

  // Blanks in `pen` can be erased instead of written: the erase gives them
  // the terminal's current background (bce) or the pen has the default
  // colours, and it has no attributes that show on a blank.
  bool CanErase(const Pen& pen) const;
  // Erases n cells from the cursor, which stays (0 when there is no ech).
  int EraseCost(int n) const;
  void Erase(int n);
  // Erases to the end of the terminal's line, the cursor staying.
  bool can_erase_line() const { return !s_.el.empty(); }
  void EraseLine();

  // Scrolls the terminal's rows top..bottom by `lines` (up when above 0,
  // down when below), the rows scrolled in blank in the default colours;
  // where the cursor is after it is not known. ScrollCost: its bytes, or
  // kNoWay when the terminal cannot scroll a region.
  static constexpr int kNoWay = 1 << 20;
  int ScrollCost(int top, int bottom, int lines) const;
  void Scroll(int top, int bottom, int lines);

  // Clears the whole terminal in the default colours; the cursor goes home.
  void ClearScreen();
  // All attributes off.
  void ResetPen();
  // Shows or hides the cursor, when it is not known to be so already.
  void ShowCursor(bool visible);
  void ForgetCursorShape() { cursor_shown_ = -1; }
  int cursor_shown() const { return cursor_shown_; }

  const TerminalStrings& strings() const { return s_; }

 private:
  // A select-graphic-rendition string; merged into the one just before it
  // when both are plain ESC [ ... m.
  void AppendSgr(std::string_view sgr);
  void Append(std::string_view s) { out_.append(s.data(), s.size()); }
  // A parameterised string, its values cached by parameter.
  const std::string& Cached(std::vector<std::string>& cache, const std::string& cap, int index,
                            int p1, int p2 = 0) const;
  const std::string& Cup(int row, int col) const;
  // The shortest way from (from_row, from_col) to (row, col); the pieces
  // are appended to *out when it is given.
  int Move(int from_row, int from_col, int row, int col, std::string* out) const;

  TerminalStrings s_;
  int rows_ = 0, cols_ = 0;
  std::string out_;
  int row_ = -1, col_ = -1;  // the cursor; -1: not known
  Pen pen_;
  bool pen_known_ = false;
  int cursor_shown_ = -1;                               // 1 shown, 0 hidden, -1 not known
  size_t sgr_start_ = 0, sgr_end_ = std::string::npos;  // the last plain SGR in out_
  std::string setaf_[16], setab_[16];
  // All attributes off and then those of a StyleFlag set on: the shorter of
  // sgr0 followed by each one's string and the terminal's sgr.
  std::string reset_to_[16];
  mutable std::vector<std::string> cup_, hpa_, vpa_, cuf_, cub_, cud_, cuu_, ech_;
};

}  // namespace vp::platform::terminal

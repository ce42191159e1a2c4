#include <vendaris/machines/terminal/internal/presenter.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <vendaris/platform/cp866.h>

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {

void Presenter::SetUpColours(bool colours) {
  depth_ = colours ? DepthFor(true, COLORS, COLOR_PAIRS) : ColourDepth::kNone;
  pairs_available_ = COLOR_PAIRS;
  const int pair_count = PairCount(depth_, pairs_available_);
  for (int pair = 1; pair <= pair_count; ++pair) {
    const PairColours c = ColoursOfPair(pair, depth_);
    init_pair(static_cast<short>(pair), c.fg, c.bg);
  }
}

void Presenter::Begin() {
  cursor_state_ = -1;
  rows_ = getmaxy(stdscr);
  cols_ = getmaxx(stdscr);
}

bool Presenter::CheckSize() {
  winsize ws{};
  int r = rows_, c = cols_;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    r = ws.ws_row;
    c = ws.ws_col;
  }
  if (r == rows_ && c == cols_) return false;
  resize_term(r, c);
  rows_ = getmaxy(stdscr);
  cols_ = getmaxx(stdscr);
  return true;
}

void Presenter::Invalidate() {
  too_small_ = rows_ < kScreenRows || cols_ < kScreenColumns;
  origin_row_ = too_small_ ? 0 : (rows_ - kScreenRows) / 2;
  origin_col_ = too_small_ ? 0 : (cols_ - kScreenColumns) / 2;
  werase(stdscr);
  clearok(curscr, TRUE);
  shown_valid_ = false;
}

void Presenter::SetCursor(int state) {
  if (cursor_state_ != state) curs_set(cursor_state_ = state);
}

void Presenter::DrawNotice() {
  using namespace vp::literals;
  werase(stdscr);
  const std::string size = std::to_string(cols_) + "x" + std::to_string(rows_);
  // In code page 866, shown in the terminal's character set as the screen is.
  const std::string lines[] = {
      "Terminal too small: " + size,
      "Please make it at least 80x25.",
      "Нужен экран 80x25, сейчас "_cp + size,
  };
  const int top = std::max(0, (rows_ - 3) / 2);
  for (int i = 0; i < 3 && top + i < rows_; ++i) {
    std::wstring text;
    for (const char ch : lines[i])
      text += static_cast<wchar_t>(glyphs_.Glyph(static_cast<uint8_t>(ch)));
    const int left = std::max(0, (cols_ - static_cast<int>(text.size())) / 2);
    mvwaddnwstr(stdscr, top + i, left, text.c_str(), -1);
  }
  leaveok(stdscr, TRUE);
  SetCursor(0);
}

void Presenter::Show(const VideoAdapter& video) {
  if (too_small_) {
    if (!shown_valid_) {
      DrawNotice();
      shown_valid_ = true;
      wnoutrefresh(stdscr);
      doupdate();
    }
    return;
  }
  const uint8_t* mem = video.Active();
  const bool mono = video.video_mode == 7;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      const auto i = static_cast<size_t>(row * kScreenColumns + col);
      const uint8_t ch = mem[2 * i];
      const uint8_t attr = mem[2 * i + 1];
      const auto cell = static_cast<uint16_t>(ch | (attr << 8));
      if (shown_valid_ && shown_[i] == cell) continue;
      shown_[i] = cell;
      const CellStyle style = StyleFor(attr, depth_, mono, pairs_available_);
      attr_t a = A_NORMAL;
      if (style.flags & kBold) a |= A_BOLD;
      if (style.flags & kBlink) a |= A_BLINK;
      if (style.flags & kUnderline) a |= A_UNDERLINE;
      if (style.flags & kReverse) a |= A_REVERSE;
      const wchar_t glyph[2] = {static_cast<wchar_t>(style.blank ? U' ' : glyphs_.Glyph(ch)),
                                L'\0'};
      cchar_t cc{};
      setcchar(&cc, glyph, a, style.pair, nullptr);
      mvwadd_wch(stdscr, origin_row_ + row, origin_col_ + col, &cc);
    }
  }
  shown_valid_ = true;
  if (video.CursorVisible()) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, origin_row_ + video.cursor_row(), origin_col_ + video.cursor_col());
    SetCursor(1);
  } else {
    // A hidden cursor need not be parked anywhere: fewer bytes per update.
    leaveok(stdscr, TRUE);
    SetCursor(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace vp::platform::terminal

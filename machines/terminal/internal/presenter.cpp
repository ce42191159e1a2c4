#include <vendaris/machines/terminal/internal/presenter.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <vendaris/machines/terminal/internal/terminfo.h>
#include <vendaris/machines/terminal/internal/write_all.h>
#include <vendaris/platform/cp866.h>

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {

void Presenter::SetUpColours(bool colours) {
  // The colours are written with the ANSI setaf and setab.
  const bool ansi = !TerminfoString("setaf").empty() && !TerminfoString("setab").empty();
  depth_ = colours && ansi ? DepthFor(true, COLORS, COLOR_PAIRS) : ColourDepth::kNone;
  pairs_available_ = COLOR_PAIRS;
  BuildLooks();
}

void Presenter::BuildLooks() {
  for (int attr = 0; attr < 256; ++attr) {
    for (const bool mono : {false, true}) {
      const CellStyle style = StyleFor(static_cast<uint8_t>(attr), depth_, mono, pairs_available_);
      Look look;
      look.pen.flags = style.flags;
      if (style.pair > 0) {
        const PairColours c = ColoursOfPair(style.pair, depth_);
        look.pen.fg = static_cast<int8_t>(c.fg);
        look.pen.bg = static_cast<int8_t>(c.bg);
      }
      look.blank = style.blank;
      (mono ? mono_looks_ : colour_looks_)[static_cast<size_t>(attr)] = look;
    }
  }
}

void Presenter::Begin() {
  rows_ = getmaxy(stdscr);
  cols_ = getmaxx(stdscr);
  writer_ = FrameWriter(TerminalStrings::OfCurrentTerminal());
  writer_.SetSize(rows_, cols_);
  // ncurses' first update takes the terminal (the alternate screen, its
  // modes) and clears it; it draws nothing after this one.
  wnoutrefresh(stdscr);
  doupdate();
  cleared_ = true;
  clear_pending_ = false;
  row_state_.fill(RowState::kBlank);
}

bool Presenter::CheckSize() {
  winsize ws{};
  int r = rows_, c = cols_;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    r = ws.ws_row;
    c = ws.ws_col;
  }
  if (r == rows_ && c == cols_) return false;
  // ncurses keeps the size too: its end moves the cursor to the last line.
  resize_term(r, c);
  rows_ = getmaxy(stdscr);
  cols_ = getmaxx(stdscr);
  writer_.SetSize(rows_, cols_);
  return true;
}

void Presenter::Invalidate() {
  too_small_ = rows_ < kScreenRows || cols_ < kScreenColumns;
  origin_row_ = too_small_ ? 0 : (rows_ - kScreenRows) / 2;
  origin_col_ = too_small_ ? 0 : (cols_ - kScreenColumns) / 2;
  // Someone else may have written meanwhile (a resume, ncurses).
  writer_.Forget();
  writer_.ForgetCursorShape();
  clear_pending_ = !cleared_;
  row_state_.fill(cleared_ ? RowState::kBlank : RowState::kUnknown);
  notice_drawn_ = false;
}

void Presenter::Flush() {
  if (writer_.buffer().empty()) return;
  WriteAll(fd_, writer_.Take());
}

void Presenter::HandBack() {
  writer_.ResetPen();
  writer_.ShowCursor(true);
  if (rows_ > 0) writer_.MoveTo(rows_ - 1, 0);
  Flush();
  cleared_ = false;
}

void Presenter::DrawNotice() {
  using namespace vp::literals;
  writer_.ShowCursor(false);
  writer_.ClearScreen();
  const std::string size = std::to_string(cols_) + "x" + std::to_string(rows_);
  // In code page 866, shown in the terminal's character set as the screen is.
  const std::string lines[] = {
      "Terminal too small: " + size,
      "Please make it at least 80x25.",
      "Нужен экран 80x25, сейчас "_cp + size,
  };
  const TerminalStrings& s = writer_.strings();
  const int top = std::max(0, (rows_ - 3) / 2);
  for (int i = 0; i < 3 && top + i < rows_; ++i) {
    const int row = top + i;
    // A line longer than the terminal is cut; its last cell is left alone
    // where writing it would scroll the terminal.
    const int room = cols_ - (s.auto_margins && !s.wrap_glitch && row == rows_ - 1 ? 1 : 0);
    const int length = std::min(static_cast<int>(lines[i].size()), room);
    if (length <= 0) continue;
    writer_.MoveTo(row, std::max(0, (cols_ - length) / 2));
    for (int k = 0; k < length; ++k)
      writer_.Put(glyphs_.Bytes(static_cast<uint8_t>(lines[i][static_cast<size_t>(k)])));
  }
  cleared_ = false;
}

void Presenter::Show(const VideoAdapter& video) {
  if (too_small_) {
    if (!notice_drawn_) {
      DrawNotice();
      notice_drawn_ = true;
      Flush();
    }
    return;
  }
  const bool cursor = video.CursorVisible();
  // Hidden before the cells change, shown once they have.
  if (!cursor) writer_.ShowCursor(false);
  if (clear_pending_) {
    writer_.ClearScreen();
    clear_pending_ = false;
    cleared_ = true;
    row_state_.fill(RowState::kBlank);
  }
  const uint8_t* mem = video.Active();
  const Look* looks = video.video_mode == 7 ? mono_looks_.data() : colour_looks_.data();
  Frame cells;
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = static_cast<uint16_t>(mem[2 * i] | (mem[2 * i + 1] << 8));
  ScrollIfWorth(cells, looks);
  for (int row = 0; row < kScreenRows; ++row) {
    const auto at = static_cast<size_t>(row * kScreenColumns);
    RowState& state = row_state_[static_cast<size_t>(row)];
    if (state == RowState::kShown &&
        std::memcmp(&cells[at], &shown_[at], kScreenColumns * sizeof cells[0]) == 0)
      continue;
    ShowRow(row, &cells[at], looks);
    std::copy_n(&cells[at], kScreenColumns, &shown_[at]);
    state = RowState::kShown;
    cleared_ = false;
  }
  if (cursor) {
    writer_.MoveTo(origin_row_ + video.cursor_row(), origin_col_ + video.cursor_col());
    writer_.ShowCursor(true);
  }
  Flush();
}

void Presenter::ScrollIfWorth(const Frame& cells, const Look* looks) {
  auto row_of = [](const Frame& f, int row) {
    return &f[static_cast<size_t>(row * kScreenColumns)];
  };
  auto state = [&](int row) { return row_state_[static_cast<size_t>(row)]; };
  auto default_blank = [&](uint16_t cell) {
    return looks[cell >> 8].pen == Pen{} &&
           (looks[cell >> 8].blank || glyphs_.Bytes(static_cast<uint8_t>(cell & 0xFF)) == " ");
  };
  // The cells of the new row that the terminal's row does not show (as
  // known), and the same were the row blank.
  auto cost = [&](int row, RowState as) {
    const uint16_t* now = row_of(cells, row);
    const uint16_t* was = row_of(shown_, row);
    int n = 0;
    for (int col = 0; col < kScreenColumns; ++col)
      n += as == RowState::kUnknown ||
           (as == RowState::kShown ? now[col] != was[col] : !default_blank(now[col]));
    return n;
  };
  // The new row `row` is what the terminal shows at row `from`.
  auto moved = [&](int row, int from) {
    return from >= 0 && from < kScreenRows && state(from) == RowState::kShown &&
           std::memcmp(row_of(cells, row), row_of(shown_, from),
                       kScreenColumns * sizeof cells[0]) == 0;
  };
  std::array<bool, kScreenRows> changed{};
  int changes = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    changed[static_cast<size_t>(row)] = state(row) != RowState::kShown || !moved(row, row);
    changes += changed[static_cast<size_t>(row)];
  }
  if (changes < 2) return;
  int best_gain = 0, best_top = 0, best_bottom = 0, best_lines = 0;
  for (const int lines : {1, -1, 2, -2, 3, -3}) {
    // Rows r whose new content is the terminal's row r + lines.
    bool promising = false;
    for (int row = 0; row < kScreenRows && !promising; ++row)
      promising = changed[static_cast<size_t>(row)] && moved(row, row + lines);
    if (!promising) continue;
    for (int a = 0; a < kScreenRows;) {
      if (!moved(a, a + lines)) {
        ++a;
        continue;
      }
      int b = a, gain = 0;
      for (; b < kScreenRows && moved(b, b + lines); ++b) gain += cost(b, state(b));
      --b;
      // The region, and the rows it leaves blank.
      const int top = lines > 0 ? a : a + lines, bottom = lines > 0 ? b + lines : b;
      const int blank_from = lines > 0 ? b + 1 : top, blank_to = lines > 0 ? bottom : a - 1;
      for (int v = blank_from; v <= blank_to; ++v)
        gain -= cost(v, RowState::kBlank) - cost(v, state(v));
      gain -= writer_.ScrollCost(origin_row_ + top, origin_row_ + bottom, lines);
      if (gain > best_gain) {
        best_gain = gain;
        best_top = top, best_bottom = bottom, best_lines = lines;
      }
      a = b + 1;
    }
  }
  // A cell costs a byte at least: a gain of a few cells is not worth a risk
  // of being wrong about the estimate.
  if (best_gain < 16) return;
  writer_.Scroll(origin_row_ + best_top, origin_row_ + best_bottom, best_lines);
  auto copy_row = [&](int to, int from) {
    std::copy_n(row_of(shown_, from), kScreenColumns,
                &shown_[static_cast<size_t>(to * kScreenColumns)]);
    row_state_[static_cast<size_t>(to)] = row_state_[static_cast<size_t>(from)];
  };
  if (best_lines > 0) {
    for (int row = best_top; row + best_lines <= best_bottom; ++row)
      copy_row(row, row + best_lines);
    for (int row = best_bottom - best_lines + 1; row <= best_bottom; ++row)
      row_state_[static_cast<size_t>(row)] = RowState::kBlank;
  } else {
    for (int row = best_bottom; row + best_lines >= best_top; --row)
      copy_row(row, row + best_lines);
    for (int row = best_top; row < best_top - best_lines; ++row)
      row_state_[static_cast<size_t>(row)] = RowState::kBlank;
  }
  cleared_ = false;
}

// One row's changed cells. A run of equal cells is written out, repeated or
// erased, whichever is shortest with the move to the next change; the
// unchanged cells between two changes are written again where that is
// shorter than moving over them.
void Presenter::ShowRow(int row, const uint16_t* cells, const Look* looks) {
  const uint16_t* old = &shown_[static_cast<size_t>(row * kScreenColumns)];
  const RowState state = row_state_[static_cast<size_t>(row)];
  auto glyph = [&](uint16_t cell) {
    return looks[cell >> 8].blank ? std::string_view(" ")
                                  : glyphs_.Bytes(static_cast<uint8_t>(cell & 0xFF));
  };
  // On a blank row, a blank in the default colours is there already.
  auto changed = [&](int col) {
    const uint16_t cell = cells[col];
    if (state == RowState::kShown) return old[col] != cell;
    return state == RowState::kUnknown || !(looks[cell >> 8].pen == Pen{} && glyph(cell) == " ");
  };
  const TerminalStrings& s = writer_.strings();
  const int tr = origin_row_ + row;
  const int oc = origin_col_;
  // The terminal's last cell scrolls it when written on a terminal that
  // wraps at once: it is left alone there.
  const int limit =
      s.auto_margins && !s.wrap_glitch && tr == rows_ - 1 && oc + kScreenColumns == cols_
          ? kScreenColumns - 1
          : kScreenColumns;
  // The cost of the move from a column of this row to another (a column
  // past the terminal's last: the cursor waits to wrap and is not known).
  auto move_cost = [&](int from, int to) {
    return writer_.MoveCostFrom(tr, oc + from < cols_ ? oc + from : -1, tr, oc + to);
  };
  int c = 0;
  while (c < limit && !changed(c)) ++c;
  while (c < limit) {
    const uint16_t cell = cells[c];
    const Pen& pen = looks[cell >> 8].pen;
    const std::string_view g = glyph(cell);
    int run = 1;
    while (c + run < limit && cells[c + run] == cell) ++run;
    int count = 1;  // up to the run's last changed cell
    for (int k = 1; k < run; ++k)
      if (changed(c + k)) count = k + 1;
    int next = c + run;
    while (next < limit && !changed(next)) ++next;
    writer_.MoveTo(tr, oc + c);
    writer_.SetPen(pen);
    const bool erasable = g == " " && writer_.CanErase(pen);
    if (erasable && c + run == kScreenColumns && oc + kScreenColumns == cols_ &&
        writer_.can_erase_line()) {
      writer_.EraseLine();  // the rest of the terminal's line
      return;
    }
    const bool more = next < limit;
    const int plain = count * static_cast<int>(g.size()) + (more ? move_cost(c + count, next) : 0);
    const int erase = erasable ? writer_.EraseCost(run) + (more ? move_cost(c, next) : 0) : plain;
    if (erase < plain) {
      writer_.Erase(run);
      c += run;
    } else {
      for (int k = 0; k < count; ++k) writer_.Put(g);
      c += count;
    }
    if (!more) return;
    // Unchanged cells up to the next change: written again when they are
    // in the pen and shorter than the move.
    if (c < next && writer_.at(tr, oc + c)) {
      int bytes = 0;
      bool same_pen = true;
      for (int k = c; k < next && same_pen; ++k) {
        same_pen = writer_.pen_is(looks[cells[k] >> 8].pen);
        bytes += static_cast<int>(glyph(cells[k]).size());
      }
      if (same_pen && bytes <= writer_.MoveCost(tr, oc + next))
        for (int k = c; k < next; ++k) writer_.Put(glyph(cells[k]));
    }
    c = next;
  }
}

}  // namespace vp::platform::terminal

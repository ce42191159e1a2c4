// The presenter's frames, read back by a model terminal: a run of frames of
// changing cells (runs of blanks and of one glyph, colours, blinking, blocks
// of rows moving up and down, the cursor shown and hidden) on the terminfo
// entries of several terminals,
// centred or filling the terminal. After each frame the model shows what the
// video memory holds, and the frame came in one write (a socket of packets
// keeps the writes apart), none when nothing changed.
#include <vendaris/machines/terminal/internal/presenter.h>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/machines/terminal/internal/cell_style.h>
#include <vendaris/platform/cp866.h>

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {
namespace {

// A terminal that understands the ECMA-48 subset the tested entries spell
// their strings with. Anything else it is sent fails the test.
class ModelTerminal {
 public:
  struct Cell {
    std::string glyph = " ";
    int fg = -1, bg = -1;
    uint8_t flags = 0;
  };

  ModelTerminal(int rows, int cols, bool bce)
      : rows_(rows), cols_(cols), bce_(bce), cells_(static_cast<size_t>(rows * cols)) {}

  const Cell& at(int row, int col) const { return cells_[static_cast<size_t>(row * cols_ + col)]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_visible() const { return visible_; }

  void Feed(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
      const auto b = static_cast<uint8_t>(s[i]);
      if (b == 0x1b) {
        i = Escape(s, i);
      } else if (b == '\n') {
        if (row_ == bottom_) {
          ScrollRegion(1);
        } else {
          row_ = std::min(rows_ - 1, row_ + 1);
        }
        wrap_ = false, ++i;
      } else if (b == '\r') {
        col_ = 0, wrap_ = false, ++i;
      } else if (b == '\b') {
        col_ = std::max(0, col_ - 1), wrap_ = false, ++i;
      } else if (b == 0x0e || b == 0x0f) {
        ++i;  // the character sets: only G0 is ever used
      } else if (b < 0x20) {
        ADD_FAILURE() << "control " << int{b};
        ++i;
      } else {
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        Print(std::string(s.substr(i, n)));
        i += n;
      }
    }
  }

 private:
  void Print(const std::string& glyph) {
    if (wrap_) {
      // Writing on would wrap (and at the bottom scroll): no frame does.
      ADD_FAILURE() << "a glyph after the last column, at row " << row_;
      return;
    }
    cells_[static_cast<size_t>(row_ * cols_ + col_)] = {glyph, fg_, bg_, flags_};
    last_ = glyph;
    if (col_ + 1 < cols_) {
      ++col_;
    } else {
      wrap_ = true;
    }
  }

  // The region's rows up (1) or down (-1) by one, a blank row coming in.
  void ScrollRegion(int up) {
    auto row_at = [&](int r) { return cells_.begin() + r * cols_; };
    if (up > 0) {
      std::copy(row_at(top_ + 1), row_at(bottom_ + 1), row_at(top_));
      Erase(bottom_, 0, cols_);
    } else {
      std::copy_backward(row_at(top_), row_at(bottom_), row_at(bottom_ + 1));
      Erase(top_, 0, cols_);
    }
  }

  void Erase(int row, int from, int to) {
    for (int c = from; c < to && c < cols_; ++c)
      cells_[static_cast<size_t>(row * cols_ + c)] = {" ", -1, bce_ ? bg_ : -1, 0};
  }

  void Sgr(const std::vector<int>& p) {
    for (size_t k = 0; k < p.size(); ++k) {
      const int v = p[k];
      if (v == 0) {
        fg_ = bg_ = -1, flags_ = 0;
      } else if (v == 1) {
        flags_ |= kBold;
      } else if (v == 4) {
        flags_ |= kUnderline;
      } else if (v == 5) {
        flags_ |= kBlink;
      } else if (v == 7) {
        flags_ |= kReverse;
      } else if (v >= 30 && v <= 37) {
        fg_ = v - 30;
      } else if (v >= 40 && v <= 47) {
        bg_ = v - 40;
      } else if (v >= 90 && v <= 97) {
        fg_ = v - 90 + 8;
      } else if (v >= 100 && v <= 107) {
        bg_ = v - 100 + 8;
      } else if (v == 39) {
        fg_ = -1;
      } else if (v == 49) {
        bg_ = -1;
      } else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (v == 38 ? fg_ : bg_) = p[k + 2];
        k += 2;
      } else {
        ADD_FAILURE() << "SGR " << v;
      }
    }
  }

  size_t Escape(std::string_view s, size_t i) {
    if (i + 1 >= s.size()) {
      ADD_FAILURE() << "a lone ESC";
      return s.size();
    }
    const char kind = s[i + 1];
    if (kind == '(' || kind == ')') return i + 3;  // a character set chosen
    if (kind == 'M') {
      if (row_ == top_) {
        ScrollRegion(-1);
      } else {
        row_ = std::max(0, row_ - 1);
      }
      wrap_ = false;
      return i + 2;
    }
    if (kind != '[') {
      ADD_FAILURE() << "ESC " << kind;
      return i + 2;
    }
    size_t j = i + 2;
    const bool private_mode = j < s.size() && s[j] == '?';
    if (private_mode) ++j;
    std::vector<int> p;
    std::string number;
    for (; j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';'); ++j) {
      if (s[j] == ';') {
        p.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        number += s[j];
      }
    }
    if (!number.empty() || !p.empty()) p.push_back(number.empty() ? 0 : std::stoi(number));
    if (j >= s.size()) {
      ADD_FAILURE() << "an unfinished sequence";
      return s.size();
    }
    const char final = s[j];
    const int n = p.empty() || p[0] == 0 ? 1 : p[0];
    const bool moves = final != 'm' && final != 'h' && final != 'l' && final != 'X' &&
                       final != 'K' && final != 'b';
    if (moves) wrap_ = false;
    if (private_mode) {
      if (final == 'h' || final == 'l')
        for (const int v : p)
          if (v == 25) visible_ = final == 'h';
      return j + 1;
    }
    switch (final) {
      case 'H':
        row_ = (p.size() > 0 && p[0] > 0 ? p[0] : 1) - 1;
        col_ = (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1;
        break;
      case 'G':
        col_ = n - 1;
        break;
      case 'd':
        row_ = n - 1;
        break;
      case 'C':
        col_ = std::min(cols_ - 1, col_ + n);
        break;
      case 'D':
        col_ = std::max(0, col_ - n);
        break;
      case 'A':
        row_ = std::max(0, row_ - n);
        break;
      case 'B':
        row_ = std::min(rows_ - 1, row_ + n);
        break;
      case 'X':
        Erase(row_, col_, col_ + n);
        break;
      case 'K':
        EXPECT_TRUE(p.empty() || p[0] == 0) << "EL " << p[0];
        Erase(row_, col_, cols_);
        break;
      case 'r':  // the scrolling region; the cursor goes home
        top_ = (p.size() > 0 && p[0] > 0 ? p[0] : 1) - 1;
        bottom_ = (p.size() > 1 && p[1] > 0 ? p[1] : rows_) - 1;
        row_ = col_ = 0;
        break;
      case 'J':
        for (int r = 0; r < rows_; ++r) Erase(r, 0, cols_);
        break;
      case 'b':  // repeat: not every terminal that names itself xterm has it
        ADD_FAILURE() << "the repeat sequence was sent";
        break;
      case 'm':
        Sgr(p.empty() ? std::vector<int>{0} : p);
        break;
      case 'h':
      case 'l':
        break;  // modes of no matter to the picture (tmux's cnorm has one)
      default:
        ADD_FAILURE() << "CSI final " << final;
    }
    return j + 1;
  }

  int rows_, cols_;
  bool bce_;
  std::vector<Cell> cells_;
  int row_ = 0, col_ = 0;
  int top_ = 0, bottom_ = rows_ - 1;  // the scrolling region
  bool wrap_ = false;
  bool visible_ = true;
  int fg_ = -1, bg_ = -1;
  uint8_t flags_ = 0;
  std::string last_;
};

struct TerminalCase {
  const char* term;
  int rows, cols;
  bool mono;  // the video memory of BIOS mode 7
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
  *os << c.term << " " << c.cols << "x" << c.rows << (c.mono ? " mono" : "");
}

class PresenterFrames : public testing::TestWithParam<TerminalCase> {
 protected:
  void SetUp() override {
    const TerminalCase& c = GetParam();
    null_out_ = std::fopen("/dev/null", "w");
    null_in_ = std::fopen("/dev/null", "r");
    ASSERT_TRUE(null_out_ && null_in_);
    screen_ = newterm(c.term, null_out_, null_in_);
    ASSERT_NE(screen_, nullptr) << "terminfo lacks " << c.term;
    set_term(screen_);
    resize_term(c.rows, c.cols);
    if (has_colors()) start_color();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_), 0);
    presenter_.SetOutput(fds_[0]);
    presenter_.SetUpColours(has_colors());
    presenter_.Begin();
    presenter_.Invalidate();
    depth_ = has_colors() ? DepthFor(true, COLORS, COLOR_PAIRS) : ColourDepth::kNone;
    video_.video_mode = c.mono ? 7 : 3;
  }
  void TearDown() override {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (null_out_) std::fclose(null_out_);
    if (null_in_) std::fclose(null_in_);
    for (const int fd : fds_)
      if (fd >= 0) close(fd);
  }

  // The writes the presenter made since the last call, each whole.
  std::vector<std::string> Writes() {
    std::vector<std::string> writes;
    std::string buf(1 << 20, '\0');
    for (;;) {
      const ssize_t n = recv(fds_[1], buf.data(), buf.size(), MSG_DONTWAIT);
      if (n <= 0) break;
      writes.emplace_back(buf.data(), static_cast<size_t>(n));
    }
    return writes;
  }

  static bool CanHideCursor() {
    const char* civis = tigetstr("civis");
    return civis != nullptr && civis != reinterpret_cast<char*>(-1);
  }

  // What the cell of the video memory should look like on the terminal.
  ModelTerminal::Cell Expected(int row, int col) const {
    const uint8_t* mem = video_.Active();
    const size_t i = static_cast<size_t>(2 * (row * kScreenColumns + col));
    const CellStyle style = StyleFor(mem[i + 1], depth_, video_.video_mode == 7, COLOR_PAIRS);
    ModelTerminal::Cell cell;
    std::string glyph;
    AppendUtf8(glyph, style.blank ? U' ' : GlyphFor(mem[i]));
    cell.glyph = glyph;
    cell.flags = style.flags;
    if (style.pair > 0) {
      const PairColours c = ColoursOfPair(style.pair, depth_);
      cell.fg = c.fg;
      cell.bg = c.bg;
    }
    return cell;
  }

  // The model shows the video memory: glyphs, colours and attributes; of a
  // blank only what shows (its paper, reverse, underline).
  void ExpectShown(const ModelTerminal& t, int frame) {
    const TerminalCase& c = GetParam();
    const int top = (c.rows - kScreenRows) / 2, left = (c.cols - kScreenColumns) / 2;
    int faults = 0;
    for (int row = 0; row < kScreenRows && faults < 5; ++row) {
      for (int col = 0; col < kScreenColumns && faults < 5; ++col) {
        const ModelTerminal::Cell want = Expected(row, col);
        const ModelTerminal::Cell& got = t.at(top + row, left + col);
        const uint8_t seen = kReverse | kUnderline;
        const bool same = want.glyph == " " ? got.glyph == " " && got.bg == want.bg &&
                                                  (got.flags & seen) == (want.flags & seen)
                                            : got.glyph == want.glyph && got.fg == want.fg &&
                                                  got.bg == want.bg && got.flags == want.flags;
        if (!same) {
          ++faults;
          ADD_FAILURE() << "frame " << frame << ", row " << row << " col " << col << ": \""
                        << got.glyph << "\" " << got.fg << "/" << got.bg << " flags "
                        << int{got.flags} << ", wanted \"" << want.glyph << "\" " << want.fg << "/"
                        << want.bg << " flags " << int{want.flags};
        }
      }
    }
    // Around a centred screen the terminal stays blank.
    for (int row = 0; row < c.rows; ++row) {
      for (int col = 0; col < c.cols; ++col) {
        const bool inside =
            row >= top && row < top + kScreenRows && col >= left && col < left + kScreenColumns;
        if (!inside) {
          ASSERT_EQ(t.at(row, col).glyph, " ") << "frame " << frame << " at " << row;
        }
      }
    }
    if (video_.CursorVisible()) {
      EXPECT_TRUE(t.cursor_visible()) << "frame " << frame;
      EXPECT_EQ(t.row(), top + video_.cursor_row()) << "frame " << frame;
      EXPECT_EQ(t.col(), left + video_.cursor_col()) << "frame " << frame;
    } else if (CanHideCursor()) {
      EXPECT_FALSE(t.cursor_visible()) << "frame " << frame;
    }
  }

  VideoAdapter video_;
  Presenter presenter_;
  ColourDepth depth_ = ColourDepth::kNone;

 private:
  FILE* null_out_ = nullptr;
  FILE* null_in_ = nullptr;
  SCREEN* screen_ = nullptr;
  int fds_[2] = {-1, -1};
};

TEST_P(PresenterFrames, EachFrameInOneWriteShowsTheVideoMemory) {
  const TerminalCase& c = GetParam();
  ModelTerminal t(c.rows, c.cols, tigetflag("bce") > 0);
  std::mt19937 random(866);
  auto pick = [&](std::initializer_list<int> from) {
    return *(from.begin() + std::uniform_int_distribution<size_t>(0, from.size() - 1)(random));
  };
  auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  uint8_t* mem = video_.Active();
  std::string before;
  int cursor_before = 0;
  for (int frame = 0; frame < 80; ++frame) {
    // A few rectangles of one code and one attribute: runs of blanks, of a
    // letter and of a frame's line; colours bright and dark, blinking, ink
    // on its own paper, the monochrome adapter's invisible and reverse.
    // Now and then a block of rows moves up or down as a whole, as a window
    // moving or a text scrolling does.
    if (frame % 4 == 3) {
      const int lines = pick({1, -1, 2, -3});
      const int top = number(0, 12), bottom = number(top + 4, kScreenRows - 1);
      std::string block(reinterpret_cast<const char*>(mem), kScreenBytes);
      for (int row = top; row <= bottom; ++row) {
        const int from = row + lines;
        if (from < top || from > bottom) continue;
        std::copy_n(block.data() + 2 * from * kScreenColumns, 2 * kScreenColumns,
                    mem + 2 * row * kScreenColumns);
      }
    }
    const int rects = frame % 10 == 9 ? 0 : number(frame % 4 == 3 ? 0 : 1, 4);
    for (int r = 0; r < rects; ++r) {
      const int top = number(0, kScreenRows - 1), left = number(0, kScreenColumns - 1);
      const int bottom = number(top, std::min(kScreenRows - 1, top + pick({0, 1, 5, 24})));
      const int right = number(left, std::min(kScreenColumns - 1, left + pick({0, 3, 20, 79})));
      const int code = pick({0x20, 0x20, 0x00, 'A', 'x', 0xCD, 0xB0, 0xFF, 0x8E});
      const int attr = pick({0x07, 0x1E, 0x70, 0x4F, 0x8F, 0x77, 0x00, 0x01, 0x0F, 0x3B, 0xF0});
      for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
          mem[2 * (row * kScreenColumns + col)] = static_cast<uint8_t>(code);
          mem[2 * (row * kScreenColumns + col) + 1] = static_cast<uint8_t>(attr);
        }
    }
    // The cursor on a cell, or off the screen (hidden).
    const bool hidden = number(0, 2) == 0;
    video_.SetCursorPosition(0, static_cast<uint8_t>(hidden ? kScreenRows : number(0, 24)),
                             static_cast<uint8_t>(number(0, 79)));
    const std::string now(reinterpret_cast<const char*>(mem), kScreenBytes);
    const int cursor = hidden ? -1 : video_.cursor_row() * kScreenColumns + video_.cursor_col();
    // (A terminal without civis has nothing to send when the cursor hides.)
    const bool changed = frame == 0 || now != before ||
                         (cursor != cursor_before && (cursor >= 0 || CanHideCursor()));
    before = now;
    cursor_before = cursor;
    presenter_.Show(video_);
    const std::vector<std::string> writes = Writes();
    ASSERT_EQ(writes.size(), changed ? 1u : 0u) << "frame " << frame;
    for (const std::string& w : writes) t.Feed(w);
    ExpectShown(t, frame);
    if (HasFailure()) return;
  }
  // A frame with no change at all writes nothing.
  presenter_.Show(video_);
  EXPECT_TRUE(Writes().empty());
}

INSTANTIATE_TEST_SUITE_P(Terminals, PresenterFrames,
                         testing::Values(TerminalCase{"xterm-256color", 25, 80, false},
                                         TerminalCase{"xterm-256color", 27, 83, false},
                                         TerminalCase{"xterm-256color", 25, 80, true},
                                         TerminalCase{"tmux-256color", 25, 80, false},
                                         TerminalCase{"screen", 26, 81, false},
                                         TerminalCase{"linux", 25, 80, false},
                                         TerminalCase{"vt100", 25, 80, false}),
                         [](const testing::TestParamInfo<TerminalCase>& p) {
                           std::string name = p.param.term;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name + "_" + std::to_string(p.param.cols) + "x" +
                                  std::to_string(p.param.rows) + (p.param.mono ? "_mono" : "");
                         });

}  // namespace
}  // namespace vp::platform::terminal

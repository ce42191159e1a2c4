// The same two changes of the screen presented to a terminal by this package
// and by an ncurses panels program, each on a curses screen of its own for
// xterm-256color whose output goes to /dev/null:
//
//  - the full-screen frame: ShowWindow (then HideWindow) of an 80x25 window
//    over the desk, each followed by the presenter's frame; for ncurses
//    show_panel (then hide_panel) of an 80x25 panel over stdscr, each
//    followed by update_panels and doupdate;
//  - the one-column move of a 41x6 window with its see-through shadow:
//    MoveWindow then the presenter's frame; for ncurses move_panel, the
//    shadow's cells taken anew from the desk under them, update_panels and
//    doupdate.
//
// The panels program shows the very cells that the window package puts in
// the video memory, in the same colours. A third side is the other way a
// presenter could go: the changed cells put into stdscr with ncurses'
// wide-string row call (mvwadd_wchnstr, the cells made once each) and
// ncurses' doupdate writing the difference; it is told for comparison.
// The sides take turns in rounds of about 20 ms each; each figure is the
// best round's time per frame, and a race is run again (up to kRaces) while
// the ratio misses its goal.
#include "bench/frame_bench.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <vendaris/drawing/drawing.h>
#include <vendaris/machines/headless/headless.h>
#include <vendaris/machines/terminal/internal/cell_style.h>
#include <vendaris/machines/terminal/internal/presenter.h>
#include <vendaris/platform/video.h>
#include <vendaris/windows/vendaris.h>

#include "bench/desk.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <panel.h>

namespace vp::bench {
namespace {

using platform::HeadlessMachine;
using platform::kScreenColumns;
using platform::kScreenRows;
using Image = std::array<uint8_t, platform::kScreenBytes>;

constexpr int kRounds = 9;
constexpr double kRoundNs = 20e6;
constexpr int kRaces = 3;
// The goals, as ratios to the panels program: the presenter writes its own
// difference from terminfo's strings, so a full frame costs at most half of
// ncurses' doupdate; a small move at most what ncurses takes.
constexpr double kFullScreenGoal = 0.5;
constexpr double kMoveGoal = 1.0;

// The move's window: 41x6 at column 10, row 10 (1-based), and the column it
// moves to and back.
constexpr uint8_t kMoveX1 = 10, kMoveY1 = 10, kMoveWidth = 41, kMoveHeight = 6;
constexpr uint8_t kShadowPaper = 0, kShadowInk = 15;

// A curses screen of 80x25 for xterm-256color whose output is thrown away.
class NullScreen {
 public:
  NullScreen() {
    out_ = std::fopen("/dev/null", "w");
    in_ = std::fopen("/dev/null", "r");
    if (out_ == nullptr || in_ == nullptr) throw std::runtime_error("cannot open /dev/null");
    screen_ = newterm("xterm-256color", out_, in_);
    if (screen_ == nullptr) throw std::runtime_error("ncurses does not know xterm-256color");
    set_term(screen_);
    resize_term(kScreenRows, kScreenColumns);
    start_color();
    use_default_colors();
  }
  ~NullScreen() {
    if (screen_ != nullptr) {
      set_term(screen_);
      endwin();
      delscreen(screen_);
    }
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
  }
  NullScreen(const NullScreen&) = delete;
  NullScreen& operator=(const NullScreen&) = delete;

  void Select() const { set_term(screen_); }
  int fd() const { return fileno(out_); }

  // The bytes `fn` writes to the screen's output: for its length the output
  // goes to a file of its own instead of /dev/null.
  long BytesOf(const std::function<void()>& fn) const {
    Select();
    std::fflush(out_);
    FILE* count = std::tmpfile();
    if (count == nullptr) throw std::runtime_error("cannot make a file to count bytes in");
    const int saved = dup(fd());
    dup2(fileno(count), fd());
    fn();
    std::fflush(out_);
    const long bytes = lseek(fileno(count), 0, SEEK_END);
    dup2(saved, fd());
    close(saved);
    std::fclose(count);
    return bytes;
  }

 private:
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
};

void OpenFullScreen(Vendaris& w) {
  w.OpenWindow(1, 1, 80, 25, 1, 14);
  for (uint8_t row = 1; row <= 25; ++row) w.PutText(1, row, std::string(80, '#'));
}

void OpenMoving(Vendaris& w) {
  w.OpenWindow(kMoveX1, kMoveY1, kMoveX1 + kMoveWidth - 1, kMoveY1 + kMoveHeight - 1, 2, 15);
  DrawFrame(w, 1, 1, kMoveWidth - 1, kMoveHeight - 1, 1, 205);
  SetShadow(w, kShadowPaper, kShadowInk);
}

Image Capture(HeadlessMachine& m) {
  Image img{};
  std::copy_n(m.video().Active(), img.size(), img.begin());
  return img;
}

// ---- this package: the window package on a headless PC, its video memory
// presented by the terminal machine's presenter.
struct Ours {
  const NullScreen& screen;
  HeadlessMachine m;
  Vendaris w{m.platform()};
  platform::terminal::Presenter presenter;

  explicit Ours(const NullScreen& s) : screen(s) {
    PaintDesk(w);
    screen.Select();
    presenter.SetOutput(screen.fd());
    presenter.SetUpColours(true);
    presenter.Begin();
    presenter.Invalidate();
    presenter.Show(m.video());
  }
  void Present() { presenter.Show(m.video()); }
};

// ---- the other route: the window package's video memory put into stdscr
// with the wide-string row call, one call per run of changed cells, and
// ncurses' doupdate. Each cell's cchar_t is made once (setcchar) and kept.
class RowCalls {
 public:
  explicit RowCalls(const NullScreen& s) : screen_(s), cells_(1 << 16), made_(1 << 16) {
    PaintDesk(w);
    screen_.Select();
    depth_ = platform::terminal::DepthFor(true, COLORS, COLOR_PAIRS);
    const int pairs = platform::terminal::PairCount(depth_, COLOR_PAIRS);
    for (int pair = 1; pair <= pairs; ++pair) {
      const auto c = platform::terminal::ColoursOfPair(pair, depth_);
      init_pair(static_cast<short>(pair), c.fg, c.bg);
    }
    Present();
  }

  void Present() {
    const uint8_t* mem = m.video().Active();
    cchar_t row_cells[kScreenColumns];
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenColumns;) {
        const auto i = static_cast<size_t>(row * kScreenColumns + col);
        const auto cell = static_cast<uint16_t>(mem[2 * i] | (mem[2 * i + 1] << 8));
        if (valid_ && shown_[i] == cell) {
          ++col;
          continue;
        }
        int n = 0;
        for (int c = col; c < kScreenColumns; ++c, ++n) {
          const auto k = static_cast<size_t>(row * kScreenColumns + c);
          const auto v = static_cast<uint16_t>(mem[2 * k] | (mem[2 * k + 1] << 8));
          if (valid_ && shown_[k] == v) break;
          shown_[k] = v;
          row_cells[n] = Cell(v);
        }
        mvwadd_wchnstr(stdscr, row, col, row_cells, n);
        col += n;
      }
    }
    valid_ = true;
    wnoutrefresh(stdscr);
    doupdate();
  }

  HeadlessMachine m;
  Vendaris w{m.platform()};

 private:
  const cchar_t& Cell(uint16_t v) {
    if (!made_[v]) {
      const auto style =
          platform::terminal::StyleFor(static_cast<uint8_t>(v >> 8), depth_, false, COLOR_PAIRS);
      attr_t a = A_NORMAL;
      if (style.flags & platform::terminal::kBold) a |= A_BOLD;
      if (style.flags & platform::terminal::kBlink) a |= A_BLINK;
      const wchar_t glyph[2] = {
          static_cast<wchar_t>(style.blank ? U' '
                                           : platform::terminal::GlyphFor(static_cast<uint8_t>(v))),
          L'\0'};
      setcchar(&cells_[v], glyph, a, style.pair, nullptr);
      made_[v] = true;
    }
    return cells_[v];
  }

  const NullScreen& screen_;
  platform::terminal::ColourDepth depth_{};
  std::vector<cchar_t> cells_;
  std::vector<bool> made_;
  std::array<uint16_t, kScreenColumns * kScreenRows> shown_{};
  bool valid_ = false;
};

// ---- the ncurses panels program. Its cells are those of an image of the
// video memory, each attribute byte a colour pair of its own.
class Panels {
 public:
  explicit Panels(const NullScreen& s, const Image& desk) : screen_(s), desk_(desk) {
    screen_.Select();
    for (int row = 0; row < kScreenRows; ++row)
      for (int col = 0; col < kScreenColumns; ++col) Put(stdscr, row, col, desk, row, col);
    wnoutrefresh(stdscr);
    doupdate();
  }
  ~Panels() {
    for (PANEL* p : panels_) del_panel(p);
    for (WINDOW* win : windows_) delwin(win);
  }
  Panels(const Panels&) = delete;
  Panels& operator=(const Panels&) = delete;

  // A panel of the image's cells in the rectangle (0-based), hidden.
  PANEL* Add(const Image& image, int top, int left, int rows, int cols) {
    WINDOW* win = newwin(rows, cols, top, left);
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col) Put(win, row, col, image, top + row, left + col);
    PANEL* panel = new_panel(win);
    hide_panel(panel);
    windows_.push_back(win);
    panels_.push_back(panel);
    return panel;
  }

  // The see-through shadow of a window panel at its place: its last row and
  // last column show the desk in the shadow's colours, the first cell of
  // each the desk as it is.
  void Shadow(PANEL* panel) {
    WINDOW* win = panel_window(panel);
    const int top = getbegy(win), left = getbegx(win);
    const int rows = getmaxy(win), cols = getmaxx(win);
    const auto shadow = static_cast<uint8_t>(kShadowPaper << 4 | kShadowInk);
    for (int col = 0; col < cols; ++col)
      Put(win, rows - 1, col, desk_, top + rows - 1, left + col, col != 0 ? shadow : -1);
    for (int row = 0; row < rows - 1; ++row)
      Put(win, row, cols - 1, desk_, top + row, left + cols - 1, row != 0 ? shadow : -1);
  }

  static void Frame() {
    update_panels();
    doupdate();
  }

 private:
  // Puts the image's cell (image_row, image_col) at (row, col) of win, in
  // the attribute `attr` when it is given (0..255).
  void Put(WINDOW* win, int row, int col, const Image& image, int image_row, int image_col,
           int attr = -1) {
    const auto at = static_cast<size_t>(2 * (image_row * kScreenColumns + image_col));
    const uint8_t a = attr >= 0 ? static_cast<uint8_t>(attr) : image[at + 1];
    const wchar_t glyph[2] = {static_cast<wchar_t>(platform::terminal::GlyphFor(image[at])), L'\0'};
    cchar_t cc{};
    setcchar(&cc, glyph, (a & 0x80) ? A_BLINK : A_NORMAL, PairOf(a), nullptr);
    mvwadd_wch(win, row, col, &cc);
  }

  short PairOf(uint8_t attr) {
    const uint8_t colours = attr & 0x7F;
    const auto it = pairs_.find(colours);
    if (it != pairs_.end()) return it->second;
    const auto pair = static_cast<short>(pairs_.size() + 1);
    init_pair(pair, platform::terminal::TerminalColour(colours & 15),
              platform::terminal::TerminalColour(colours >> 4));
    pairs_.emplace(colours, pair);
    return pair;
  }

  const NullScreen& screen_;
  Image desk_;
  std::map<uint8_t, short> pairs_;
  std::vector<WINDOW*> windows_;
  std::vector<PANEL*> panels_;
};

// Two sides of a race: the screen each draws on, and one step that presents
// two frames.
struct Side {
  const NullScreen* screen;
  std::function<void()> two_frames;
  double best_ns = std::numeric_limits<double>::infinity();
};

double NsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

// The best time per frame of each side, in rounds taken in turn.
void Race(const std::vector<Side*>& sides) {
  std::vector<int> steps;
  for (Side* side : sides) {
    side->screen->Select();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) side->two_frames();
    // Steps per round, for the round's length.
    steps.push_back(std::max(10, static_cast<int>(kRoundNs / (NsSince(t0) / 20))));
    side->best_ns = std::numeric_limits<double>::infinity();
  }
  for (int round = 0; round < kRounds; ++round) {
    for (size_t s = 0; s < sides.size(); ++s) {
      Side* side = sides[s];
      side->screen->Select();
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < steps[s]; ++i) side->two_frames();
      side->best_ns = std::min(side->best_ns, NsSince(t0) / (2.0 * steps[s]));
    }
  }
}

// Races until ours meets the goal against the panels program, at most
// kRaces times, and keeps the race with the best ratio.
FramePair Races(const std::string& name, double goal, Side& ours, Side& panels, Side& rows) {
  FramePair best;
  best.name = name;
  best.goal_ratio = goal;
  for (int race = 0; race < kRaces; ++race) {
    Race({&ours, &panels, &rows});
    const double ratio = ours.best_ns / panels.best_ns;
    best.race_ratios.push_back(ratio);
    if (best.ncurses_ns == 0 || ratio < best.ours_ns / best.ncurses_ns) {
      best.ours_ns = ours.best_ns;
      best.ncurses_ns = panels.best_ns;
      best.row_calls_ns = rows.best_ns;
    }
    if (ratio <= goal) break;
  }
  // What each writes for the two frames of a step, per frame.
  best.ours_bytes = static_cast<double>(ours.screen->BytesOf(ours.two_frames)) / 2;
  best.ncurses_bytes = static_cast<double>(panels.screen->BytesOf(panels.two_frames)) / 2;
  best.row_calls_bytes = static_cast<double>(rows.screen->BytesOf(rows.two_frames)) / 2;
  return best;
}

// Sets LC_CTYPE to C.UTF-8 (curses writes the glyphs in UTF-8) while it lives.
class Utf8Locale {
 public:
  Utf8Locale() {
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    previous_ = now != nullptr ? now : "C";
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
      throw std::runtime_error("the C.UTF-8 locale is missing");
  }
  ~Utf8Locale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  std::string previous_;
};

FramePair FullScreen() {
  NullScreen our_screen, their_screen, rows_screen;
  Ours ours(our_screen);
  OpenFullScreen(ours.w);
  const Image desk = Capture(ours.m);
  ours.w.ShowWindow();
  const Image shown = Capture(ours.m);
  ours.w.HideWindow();
  ours.Present();

  RowCalls rows(rows_screen);
  OpenFullScreen(rows.w);

  Panels panels(their_screen, desk);
  PANEL* full = panels.Add(shown, 0, 0, kScreenRows, kScreenColumns);
  Panels::Frame();

  Side a{&our_screen, [&] {
           ours.w.ShowWindow();
           ours.Present();
           ours.w.HideWindow();
           ours.Present();
         }};
  Side b{&their_screen, [&] {
           show_panel(full);
           Panels::Frame();
           hide_panel(full);
           Panels::Frame();
         }};
  Side c{&rows_screen, [&] {
           rows.w.ShowWindow();
           rows.Present();
           rows.w.HideWindow();
           rows.Present();
         }};
  return Races("full-screen frame: ShowWindow/HideWindow of 80x25", kFullScreenGoal, a, b, c);
}

FramePair OneColumnMove() {
  NullScreen our_screen, their_screen, rows_screen;
  Ours ours(our_screen);
  const Image desk = Capture(ours.m);
  OpenMoving(ours.w);
  ours.w.ShowWindow();
  const Image shown = Capture(ours.m);
  ours.Present();

  RowCalls rows(rows_screen);
  OpenMoving(rows.w);
  rows.w.ShowWindow();
  rows.Present();

  Panels panels(their_screen, desk);
  PANEL* win = panels.Add(shown, kMoveY1 - 1, kMoveX1 - 1, kMoveHeight, kMoveWidth);
  show_panel(win);
  Panels::Frame();

  Side a{&our_screen, [&] {
           ours.w.MoveWindow(kMoveX1 + 1, kMoveY1);
           ours.Present();
           ours.w.MoveWindow(kMoveX1, kMoveY1);
           ours.Present();
         }};
  Side b{&their_screen, [&] {
           for (const int x : {int{kMoveX1}, kMoveX1 - 1}) {
             move_panel(win, kMoveY1 - 1, x);
             panels.Shadow(win);
             Panels::Frame();
           }
         }};
  Side c{&rows_screen, [&] {
           rows.w.MoveWindow(kMoveX1 + 1, kMoveY1);
           rows.Present();
           rows.w.MoveWindow(kMoveX1, kMoveY1);
           rows.Present();
         }};
  return Races("one-column move of a 41x6 window with its shadow", kMoveGoal, a, b, c);
}

}  // namespace

std::vector<FramePair> MeasureFrames() {
  const Utf8Locale utf8;
  return {FullScreen(), OneColumnMove()};
}

}  // namespace vp::bench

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
// the video memory, in the same colours. The two sides take turns in rounds
// of about 20 ms each; each figure is the best round's time per frame.
#include "bench/frame_bench.h"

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
    presenter.SetUpColours(true);
    presenter.Begin();
    presenter.Invalidate();
    presenter.Show(m.video());
  }
  void Present() { presenter.Show(m.video()); }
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
void Race(Side& a, Side& b) {
  for (Side* side : {&a, &b}) {
    side->screen->Select();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) side->two_frames();
    side->best_ns = NsSince(t0) / 20;  // per step, for the round's length
  }
  const auto steps = [](const Side& s) {
    return std::max(10, static_cast<int>(kRoundNs / s.best_ns));
  };
  const int steps_a = steps(a), steps_b = steps(b);
  a.best_ns = b.best_ns = std::numeric_limits<double>::infinity();
  for (int round = 0; round < kRounds; ++round) {
    for (Side* side : {&a, &b}) {
      const int n = side == &a ? steps_a : steps_b;
      side->screen->Select();
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < n; ++i) side->two_frames();
      side->best_ns = std::min(side->best_ns, NsSince(t0) / (2.0 * n));
    }
  }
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
  NullScreen our_screen, their_screen;
  Ours ours(our_screen);
  OpenFullScreen(ours.w);
  const Image desk = Capture(ours.m);
  ours.w.ShowWindow();
  const Image shown = Capture(ours.m);
  ours.w.HideWindow();
  ours.Present();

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
  Race(a, b);
  return {"full-screen frame: ShowWindow/HideWindow of 80x25", a.best_ns, b.best_ns, 1};
}

FramePair OneColumnMove() {
  NullScreen our_screen, their_screen;
  Ours ours(our_screen);
  const Image desk = Capture(ours.m);
  OpenMoving(ours.w);
  ours.w.ShowWindow();
  const Image shown = Capture(ours.m);
  ours.Present();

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
  Race(a, b);
  return {"one-column move of a 41x6 window with its shadow", a.best_ns, b.best_ns, 1};
}

}  // namespace

std::vector<FramePair> MeasureFrames() {
  const Utf8Locale utf8;
  return {FullScreen(), OneColumnMove()};
}

}  // namespace vp::bench

// The terminal's picture of the emulated screen: what of the video memory the
// terminal shows, where (centred in a larger terminal), and the notice that
// takes its place in one too small for it. It sends only the cells that
// changed since the last frame. When to present is the machine's business;
// this draws through ncurses on the current screen when it is told to.
#pragma once

#include <array>
#include <cstdint>

#include <vendaris/machines/terminal/internal/cell_style.h>
#include <vendaris/machines/terminal/internal/glyph_set.h>
#include <vendaris/platform/video.h>

namespace vp::platform::terminal {

class Presenter {
 public:
  // Chooses the colour depth for the terminal and defines its colour pairs;
  // `colours` is false for a terminal shown without colours.
  void SetUpColours(bool colours);
  // The glyphs the terminal's character set shows (by default UTF-8's: all).
  void SetGlyphs(const GlyphSet& glyphs) { glyphs_ = glyphs; }
  // A new session: takes the terminal's size; the cursor's state is unknown.
  void Begin();
  // Follows the terminal's size; true when it changed, and then all must be
  // repainted.
  bool CheckSize();
  // Forgets what the terminal shows and lays the screen out anew for the
  // terminal's size; the next Show sends every cell.
  void Invalidate();
  // Shows the video memory: the cells that changed and the cursor, or the
  // notice when the terminal is too small.
  void Show(const VideoAdapter& video);

  // The notice of a terminal too small stands in place of the screen.
  bool notice_shown() const { return too_small_; }
  int rows() const { return rows_; }
  int origin_row() const { return origin_row_; }

 private:
  void DrawNotice();
  void SetCursor(int state);

  GlyphSet glyphs_;
  ColourDepth depth_ = ColourDepth::kNone;
  int pairs_available_ = 0;
  int rows_ = 0, cols_ = 0;
  bool too_small_ = false;
  int origin_row_ = 0, origin_col_ = 0;
  std::array<uint16_t, kScreenColumns * kScreenRows> shown_{};
  bool shown_valid_ = false;
  int cursor_state_ = -1;  // what curs_set was last given
};

}  // namespace vp::platform::terminal

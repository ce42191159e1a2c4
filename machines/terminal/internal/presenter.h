// The terminal's picture of the emulated screen: what of the video memory the
// terminal shows, where (centred in a larger terminal), and the notice that
// takes its place in one too small for it. It sends only the cells that
// changed since the last frame, spelled by its FrameWriter from the
// terminal's terminfo strings, each frame in one write. ncurses sets the
// terminal up and gives it back, and reads the keys, but draws nothing after
// its first update (Begin); what it believes of the cursor and the
// attributes is made true again before it takes the terminal (HandBack).
// When to present is the machine's business.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>

#include <vendaris/machines/terminal/internal/cell_style.h>
#include <vendaris/machines/terminal/internal/frame_writer.h>
#include <vendaris/machines/terminal/internal/glyph_set.h>
#include <vendaris/platform/video.h>

namespace vp::platform::terminal {

class Presenter {
 public:
  // Chooses the colour depth for the terminal; `colours` is false for a
  // terminal shown without colours.
  void SetUpColours(bool colours);
  // The glyphs the terminal's character set shows (by default UTF-8's: all).
  void SetGlyphs(const GlyphSet& glyphs) { glyphs_ = glyphs; }
  // Where the frames are written (the terminal: standard output).
  void SetOutput(int fd) { fd_ = fd; }
  // A new session on the current ncurses screen: takes the terminal's size
  // and strings, and lets ncurses make its first update (the alternate
  // screen, a cleared screen). The cursor's state is unknown.
  void Begin();
  // Follows the terminal's size; true when it changed, and then all must be
  // repainted.
  bool CheckSize();
  // Forgets what the terminal shows and lays the screen out anew for the
  // terminal's size; the next Show clears the terminal and sends every cell.
  void Invalidate();
  // Shows the video memory: the cells that changed and the cursor, or the
  // notice when the terminal is too small.
  void Show(const VideoAdapter& video);
  // Before ncurses takes the terminal (suspend, the end): attributes off
  // and the cursor shown, at the bottom left, as ncurses believes them.
  void HandBack();

  // The notice of a terminal too small stands in place of the screen.
  bool notice_shown() const { return too_small_; }
  int rows() const { return rows_; }
  int origin_row() const { return origin_row_; }

 private:
  // How an attribute byte is shown: the pen, or a blank in it.
  struct Look {
    Pen pen;
    bool blank = false;
  };
  // What the presenter knows of a row of the terminal's screen area.
  enum class RowState : uint8_t {
    kUnknown,  // anything
    kBlank,    // blanks in the default colours (cleared, or scrolled in)
    kShown,    // the row of shown_
  };
  using Frame = std::array<uint16_t, kScreenColumns * kScreenRows>;

  void BuildLooks();
  void DrawNotice();
  // Scrolls a block of rows that moved up or down as a whole, where that
  // saves more than it costs.
  void ScrollIfWorth(const Frame& cells, const Look* looks);
  void ShowRow(int row, const uint16_t* cells, const Look* looks);
  void Flush();

  GlyphSet glyphs_;
  FrameWriter writer_;
  int fd_ = STDOUT_FILENO;
  ColourDepth depth_ = ColourDepth::kNone;
  int pairs_available_ = 0;
  std::array<Look, 256> colour_looks_{}, mono_looks_{};
  int rows_ = 0, cols_ = 0;
  bool too_small_ = false;
  int origin_row_ = 0, origin_col_ = 0;
  Frame shown_{};
  std::array<RowState, kScreenRows> row_state_{};
  bool notice_drawn_ = false;
  // The terminal is to be cleared before the next frame; it was cleared
  // (in the default colours) and nothing has been written since.
  bool clear_pending_ = false;
  bool cleared_ = false;
};

}  // namespace vp::platform::terminal

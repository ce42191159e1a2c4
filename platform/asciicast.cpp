/*
 * Records a session as one header line followed by one JSON line per changed frame. Each frame is
 * compared with the stored previous snapshot, the difference becomes terminal escape sequences and
 * UTF-8 glyphs, and that text is escaped and written with its elapsed time. An event therefore
 * makes sense only after all earlier ones, so frames must come in order.
 */
#include "platform/asciicast.h"

#include <cstdio>
#include <ostream>

#include "platform/cp866.h"

namespace vp::platform {

namespace {

std::string MoveTo(int col, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The mono flag belongs to the whole screen, so a change in it makes every cell differ and be
// redrawn.
bool SameCell(const ScreenSnapshot& a, const ScreenSnapshot& b, int col, int row) {
  return a.Char(col, row) == b.Char(col, row) && a.Attr(col, row) == b.Attr(col, row) &&
         a.mono == b.mono;
}

}  // namespace

AsciicastWriter::AsciicastWriter(std::ostream& out, int64_t unix_time) : out_(out) {
  out_ << "{\"version\": 2, \"width\": " << kScreenColumns << ", \"height\": " << kScreenRows
       << ", \"timestamp\": " << unix_time << ", \"env\": {\"TERM\": \"xterm-256color\"}}\n";
  out_.flush();
}

std::string AsciicastWriter::Stream(const ScreenSnapshot* before, const ScreenSnapshot& screen) {
  std::string out;
  if (!before) out += "\x1b[0m\x1b[?25l\x1b[2J";
  // Empty at the start of each call, so the first cell drawn always sets its look.
  std::optional<CellLook> pen;
  for (int row = 1; row <= kScreenRows; ++row) {
    int next_col = 0;  // where the terminal's cursor stands after the last glyph on this row
    for (int col = 1; col <= kScreenColumns; ++col) {
      if (before && SameCell(*before, screen, col, row)) continue;
      // Changed cells at columns 5, 6 and 9 need moves only for 5 and 9. Column 1 never equals the
      // initial 0, so no row relies on line wrap.
      if (col != next_col) out += MoveTo(col, row);
      const CellLook look = LookOf(screen.Attr(col, row), screen.mono);
      if (look != pen) {
        out += AnsiSgr(look);
        pen = look;
      }
      AppendUtf8(out, kCp866Glyphs[screen.Char(col, row)]);
      next_col = col + 1;
    }
  }
  // Drawing displaces the terminal's cursor, so any output means putting it back, even where the
  // snapshot's own position is unchanged.
  const bool moved = !before || before->cursor_col != screen.cursor_col ||
                     before->cursor_row != screen.cursor_row || !out.empty();
  if (screen.cursor_visible && moved) out += MoveTo(screen.cursor_col + 1, screen.cursor_row + 1);
  if (!before || before->cursor_visible != screen.cursor_visible)
    out += screen.cursor_visible ? "\x1b[?25h" : "\x1b[?25l";
  return out;
}

std::string AsciicastWriter::JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", b);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void AsciicastWriter::Frame(const ScreenSnapshot& screen, int64_t now_us) {
  if (!last_) first_us_ = now_us;
  const std::string stream = Stream(last_ ? &*last_ : nullptr, screen);
  // Must follow Stream, which reads the old snapshot through a pointer into last_.
  last_ = screen;
  if (stream.empty()) return;
  const int64_t us = now_us - first_us_;
  char stamp[32];
  // Six padded digits keep the fraction right: 1000050 microseconds become 1.000050.
  std::snprintf(stamp, sizeof stamp, "%lld.%06lld", static_cast<long long>(us / 1'000'000),
                static_cast<long long>(us % 1'000'000));
  out_ << "[" << stamp << ", \"o\", " << JsonString(stream) << "]\n";
  out_.flush();
}

}  // namespace vp::platform

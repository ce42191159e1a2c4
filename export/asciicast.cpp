/*
 * Turns screen snapshots into lines of JSON: a header, then one output event for each frame that
 * changed something. Frame passes the previous snapshot and the new one to Stream, which builds
 * the escape sequences, and Event wraps them by way of JsonString and hands the line to WriteLine.
 * The first failed write sets stopped_at_us_, and from then on Frame and Event return without
 * output.
 */
#include <vendaris/export/asciicast.h>

#include <array>
#include <cstdio>
#include <ostream>

#include <vendaris/export/vga_font.h>
#include <vendaris/platform/cp866.h>

namespace vp::platform {

namespace {

std::string MoveTo(int col, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

bool SameCell(const VideoSnapshot& a, const VideoSnapshot& b, int col, int row) {
  // Colours depend on mono as well, so a change of it redraws every cell.
  return a.Char(col, row) == b.Char(col, row) && a.Attr(col, row) == b.Attr(col, row) &&
         a.mono == b.mono;
}

}  // namespace

AsciicastWriter::AsciicastWriter(std::ostream& out, int64_t unix_time) : out_(out) {
  WriteLine("{\"version\": 2, \"width\": " + std::to_string(kScreenColumns) + ", \"height\": " +
                std::to_string(kScreenRows) + ", \"timestamp\": " + std::to_string(unix_time) +
                ", \"env\": {\"TERM\": \"xterm-256color\"}, \"theme\": " + Theme() + "}",
            0);
}

std::string AsciicastWriter::Theme() {
  std::array<uint32_t, 16> by_ansi{};
  // Inverts the mapping: the slot is the ANSI number, the value the PC colour. PC blue, 1, lands
  // in slot 4.
  for (int pc = 0; pc < 16; ++pc)
    by_ansi[static_cast<size_t>(AnsiColourNumber(pc))] = kVgaPalette[static_cast<size_t>(pc)];
  const CellLook blank = LookOf(0x07, false);
  std::string palette;
  for (const uint32_t rgb : by_ansi) palette += (palette.empty() ? "" : ":") + HexColour(rgb);
  return "{\"fg\": \"" + HexColour(kVgaPalette[blank.ink]) + "\", \"bg\": \"" +
         HexColour(kVgaPalette[blank.paper]) + "\", \"palette\": \"" + palette + "\"}";
}

std::string AsciicastWriter::Stream(const VideoSnapshot* before, const VideoSnapshot& screen) {
  std::string out;
  if (!before) out += "\x1b[0m\x1b[?25l\x1b[2J";
  std::optional<CellLook> pen;
  for (int row = 1; row <= kScreenRows; ++row) {
    // Zero matches no column, so the first cell drawn on a row gets a cursor move. With columns 5,
    // 6 and 9 changed, moves go out before 5 and 9 only.
    int next_col = 0;  // where the terminal's cursor stands after the last glyph on this row
    for (int col = 1; col <= kScreenColumns; ++col) {
      if (before && SameCell(*before, screen, col, row)) continue;
      if (col != next_col) out += MoveTo(col, row);
      const CellLook look = LookOf(screen.Attr(col, row), screen.mono);
      // The pen starts empty in every call, so a frame's first drawn cell sets its colours without
      // relying on earlier frames.
      if (look != pen) {
        out += AnsiSgr(look);
        pen = look;
      }
      AppendUtf8(out, kCp866Glyphs[screen.Char(col, row)]);
      next_col = col + 1;
    }
  }
  // Drawing displaces the terminal's cursor, so any output forces it back even if the snapshot's
  // cursor stayed put.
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

void AsciicastWriter::Frame(const VideoSnapshot& screen, int64_t now_us) {
  if (finished_ || stopped_at_us_) return;
  if (!last_) first_us_ = now_us;
  // Must run before last_ is replaced. An unchanged frame yields an empty stream and no event, yet
  // still advances last_us_, which Finish uses.
  const std::string stream = Stream(last_ ? &*last_ : nullptr, screen);
  last_ = screen;
  last_us_ = now_us - first_us_;
  Event(last_us_, stream);
}

void AsciicastWriter::Finish() {
  if (finished_) return;
  Event(last_us_, "\x1b[0m\x1b[?25h");
  finished_ = true;
}

void AsciicastWriter::Event(int64_t us, const std::string& stream) {
  if (stream.empty() || stopped_at_us_) return;
  char stamp[32];
  // The zero padding matters: 1500 microseconds must read 0.001500.
  std::snprintf(stamp, sizeof stamp, "%lld.%06lld", static_cast<long long>(us / 1'000'000),
                static_cast<long long>(us % 1'000'000));
  WriteLine(std::string("[") + stamp + ", \"o\", " + JsonString(stream) + "]", us);
}

void AsciicastWriter::WriteLine(const std::string& line, int64_t us) {
  out_ << line << '\n';
  // Flushing here makes a failure show up on the line that caused it.
  out_.flush();
  if (!out_) stopped_at_us_ = us;
}

}  // namespace vp::platform

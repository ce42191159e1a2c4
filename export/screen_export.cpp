/*
 * Copies the video adapter's text screen into a snapshot and turns snapshots into plain text, ANSI
 * sequences or HTML, or reports where two of them differ. Snapshot alone reads the adapter; the
 * rest works on the copy. For the coloured forms LookOf turns each attribute into a look, and
 * neighbouring cells with equal looks share one sequence or span. Cells are addressed from 1, the
 * cursor from 0.
 */
#include <vendaris/export/screen_export.h>

#include <cstdio>
#include <ostream>

#include <vendaris/export/vga_font.h>
#include <vendaris/platform/cp866.h>

namespace vp::platform {

VideoSnapshot Snapshot(const VideoAdapter& video) {
  VideoSnapshot s;
  const uint8_t* memory = video.Active();
  for (std::size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = memory[i];
  // Mode 7 is the monochrome text mode. The flag has to travel with the cells, because LookOf
  // needs it to read their attributes.
  s.mono = video.video_mode == 7;
  s.cursor_col = video.cursor_col();
  s.cursor_row = video.cursor_row();
  s.cursor_visible = video.CursorVisible();
  return s;
}

std::string ScreenText(const VideoSnapshot& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row > 1) out.push_back('\n');
    for (int col = 1; col <= kScreenColumns; ++col)
      AppendUtf8(out, kCp866Glyphs[screen.Char(col, row)]);
  }
  return out;
}

std::string AnsiSgr(const CellLook& look) {
  // The leading 0 resets everything, so blink or underline from the previous run cannot carry
  // over.
  std::string out = "\x1b[0";
  if (look.blink) out += ";5";
  if (look.underline) out += ";4";
  const int ink = AnsiColourNumber(look.ink);
  // Bit 8 selects the bright range: ink number 9 gives 91, number 1 gives 31. Paper keeps just the
  // low three bits, so 9 and 1 both give 41.
  out += ";" + std::to_string((ink & 8 ? 90 : 30) + (ink & 7));
  out += ";" + std::to_string(40 + (AnsiColourNumber(look.paper) & 7));
  out += "m";
  return out;
}

namespace {

void AppendHtmlGlyph(std::string& out, char32_t cp) {
  switch (cp) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    default:
      AppendUtf8(out, cp);
  }
}

// Blink is not part of the style; ScreenPre adds it as a class, since it needs the animation in
// ScreenCss.
std::string SpanStyle(const CellLook& look) {
  std::string style = "color:" + HexColour(kVgaPalette[look.ink]) +
                      ";background:" + HexColour(kVgaPalette[look.paper]);
  if (look.underline) style += ";text-decoration:underline";
  return style;
}

}  // namespace

std::string HexColour(uint32_t rgb) {
  // Exactly "#rrggbb" and the closing zero; the mask below keeps the number to six digits.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return buf;
}

std::string ScreenAnsi(const VideoSnapshot& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    // Empty at the start of each row, and so unlike any look: the first cell writes its colours
    // again after the reset that ended the row before.
    std::optional<CellLook> current;
    for (int col = 1; col <= kScreenColumns; ++col) {
      const CellLook look = LookOf(screen.Attr(col, row), screen.mono);
      if (look != current) {
        out += AnsiSgr(look);
        current = look;
      }
      AppendUtf8(out, kCp866Glyphs[screen.Char(col, row)]);
    }
    // The reset comes before the line break so that the paper colour does not run on into the
    // terminal's next line.
    out += "\x1b[0m\n";
  }
  return out;
}

namespace {

// The rows of a screen are as tall as the font's ascent and descent
// (line-height:normal), so that the backgrounds of one row never paint over
// the row above; DejaVu Sans Mono (and Menlo, made from it) draws the box
// characters from the top of that height to its bottom, so their lines join.
constexpr const char* kPreStyle =
    "display:inline-block;margin:0;padding:0;"
    "font-family:'DejaVu Sans Mono',Menlo,monospace;line-height:normal;background:#000000";

// Blinking glyphs blink by an animation; the cursor is its scan lines drawn in
// the cell's ink over the paper, as the VGA draws it.
std::string ScreenCss() {
  // With step-end the glyph does not fade: it keeps its ink for the first half of the cycle and is
  // transparent for the second. Only the text colour changes, so paper and cursor lines stay.
  return ".vp-screen .vp-blink{animation:vp-blink 0.9s step-end infinite}"
         "@keyframes vp-blink{50%{color:transparent}}";
}

std::string CursorStyle(const CellLook& look) {
  char stops[96];
  const double top = 100.0 * kCursorTop / kCellHeight;
  const double bottom = 100.0 * (kCursorBottom + 1) / kCellHeight;
  const std::string ink = HexColour(kVgaPalette[look.ink]);
  const std::string paper = HexColour(kVgaPalette[look.paper]);
  std::snprintf(stops, sizeof stops, "%s %g%%,%s %g%% %g%%,%s %g%%", paper.c_str(), top,
                ink.c_str(), top, bottom, paper.c_str(), bottom);
  return ";background:linear-gradient(" + std::string(stops) + ")";
}

// The <pre> of the screen; the CSS inside it when `with_css`.
std::string ScreenPre(const VideoSnapshot& screen, bool with_css) {
  std::string out = "<pre class=\"vp-screen\" style=\"" + std::string(kPreStyle) + "\">";
  if (with_css) out += "<style>" + ScreenCss() + "</style>";
  const bool cursor = screen.cursor_visible && screen.cursor_col >= 0 &&
                      screen.cursor_col < kScreenColumns && screen.cursor_row >= 0 &&
                      screen.cursor_row < kScreenRows;
  const auto is_cursor = [&](int col, int row) {
    return cursor && col == screen.cursor_col + 1 && row == screen.cursor_row + 1;
  };
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row > 1) out += "\n";
    int col = 1;
    while (col <= kScreenColumns) {
      const CellLook look = LookOf(screen.Attr(col, row), screen.mono);
      const bool at_cursor = is_cursor(col, row);
      out += "<span";
      if (look.blink) out += " class=\"vp-blink\"";
      // The cursor's background must follow the one from SpanStyle, because the later declaration
      // wins.
      out += " style=\"" + SpanStyle(look) + (at_cursor ? CursorStyle(look) : "") + "\">";
      // One span for each run of cells that look the same; the cursor's cell
      // is a span of its own.
      do {
        // The first cell is taken untested, so col always advances. A cursor in column 5 of an
        // otherwise even row gives three spans: 1 to 4, 5, and the rest. The column limit is
        // checked before the next cell is looked at.
        AppendHtmlGlyph(out, kCp866Glyphs[screen.Char(col, row)]);
        ++col;
      } while (!at_cursor && col <= kScreenColumns && !is_cursor(col, row) &&
               LookOf(screen.Attr(col, row), screen.mono) == look);
      out += "</span>";
    }
  }
  out += "</pre>";
  return out;
}

}  // namespace

std::string ScreenHtml(const VideoSnapshot& screen) { return ScreenPre(screen, true); }

std::string ScreenHtmlPage(const VideoSnapshot& screen, std::string_view title) {
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  for (const char c : title) {
    // Only these ASCII characters are converted; other bytes pass unchanged, which keeps a UTF-8
    // title whole.
    if (c == '&' || c == '<' || c == '>')
      AppendHtmlGlyph(out, static_cast<char32_t>(c));
    else
      out += c;
  }
  // The CSS goes into the head here, so ScreenPre is told to leave it out.
  out += "</title>\n<style>body{margin:0;background:#000000}" + ScreenCss() +
         "</style>\n</head>\n<body>\n" + ScreenPre(screen, false) + "\n</body>\n</html>\n";
  return out;
}

// Compares character codes and attributes row by row; the cursor and the mono flag do not count as
// a difference.
std::optional<CellPosition> FirstDifference(const VideoSnapshot& a, const VideoSnapshot& b) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenColumns; ++col)
      if (a.Char(col, row) != b.Char(col, row) || a.Attr(col, row) != b.Attr(col, row))
        return CellPosition{col, row};
  return std::nullopt;
}

namespace {

std::string CellText(const VideoSnapshot& s, CellPosition at) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02Xh/%02Xh ", s.Char(at.col, at.row), s.Attr(at.col, at.row));
  std::string out = buf;
  AppendUtf8(out, kCp866Glyphs[s.Char(at.col, at.row)]);
  return out;
}

}  // namespace

std::string DescribeDifference(const VideoSnapshot& want, const VideoSnapshot& got) {
  const auto at = FirstDifference(want, got);
  if (!at) return {};
  // ScreenAnsi ends with a reset and a line break, so "got:" starts on a line of its own in the
  // terminal's default colours.
  return "screens differ first at column " + std::to_string(at->col) + " row " +
         std::to_string(at->row) + ": want " + CellText(want, *at) + ", got " + CellText(got, *at) +
         "\nwant:\n" + ScreenAnsi(want) + "got:\n" + ScreenAnsi(got);
}

void PrintTo(const VideoSnapshot& screen, std::ostream* out) {
  *out << (screen.mono ? "monochrome screen" : "colour screen");
  // The + 1 gives the same counting from 1 that DescribeDifference uses.
  if (screen.cursor_visible)
    *out << ", cursor at column " << screen.cursor_col + 1 << " row " << screen.cursor_row + 1;
  *out << "\n" << ScreenAnsi(screen);
}

}  // namespace vp::platform

/*
 * Copies the adapter's active text memory into a snapshot, then works from snapshots alone: they
 * become plain UTF-8, ANSI-coloured text or an HTML fragment, or are compared cell by cell. The
 * renderers take glyphs from the CP866 table, and the coloured ones ask LookOf what an attribute
 * looks like in colour or monochrome. Cells are addressed from 1, the cursor fields count from 0.
 */
#include "platform/screen_export.h"

#include <cstdio>
#include <ostream>

#include "platform/cp866.h"
#include "platform/vga_font.h"

namespace vp::platform {

ScreenSnapshot Snapshot(const VideoAdapter& video) {
  ScreenSnapshot s;
  const uint8_t* memory = video.Active();
  for (std::size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = memory[i];
  // Mode 7 is the PC's monochrome text mode; LookOf needs the flag to read attributes.
  s.mono = video.video_mode == 7;
  s.cursor_col = video.cursor_col();
  s.cursor_row = video.cursor_row();
  s.cursor_visible = video.CursorVisible();
  return s;
}

// Newlines stand between rows only, and trailing blanks are kept, so every row has its full width.
std::string ScreenText(const ScreenSnapshot& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row > 1) out.push_back('\n');
    for (int col = 1; col <= kScreenColumns; ++col)
      AppendUtf8(out, kCp866Glyphs[screen.Char(col, row)]);
  }
  return out;
}

// Each sequence begins with 0, a reset, so blink or underline from the cell before never carries
// over and needs no code to switch it off.
std::string AnsiSgr(const CellLook& look) {
  std::string out = "\x1b[0";
  if (look.blink) out += ";5";
  if (look.underline) out += ";4";
  const int ink = AnsiColourNumber(look.ink);
  // Bit 3 of the ANSI number selects the bright range: 4 gives 34, 12 gives 94. The paper below
  // drops that bit and stays within 40 to 47.
  out += ";" + std::to_string((ink & 8 ? 90 : 30) + (ink & 7));
  out += ";" + std::to_string(40 + (AnsiColourNumber(look.paper) & 7));
  out += "m";
  return out;
}

namespace {

std::string HexColour(uint32_t rgb) {
  // Exactly '#', six digits and the terminating zero; the mask keeps the number to six digits.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return buf;
}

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

// Leaves blinking out, because ScreenHtml expresses it as a class on the span.
std::string SpanStyle(const CellLook& look) {
  std::string style = "color:" + HexColour(kVgaPalette[look.ink]) +
                      ";background:" + HexColour(kVgaPalette[look.paper]);
  if (look.underline) style += ";text-decoration:underline";
  return style;
}

}  // namespace

std::string ScreenAnsi(const ScreenSnapshot& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    // Starts empty on every row, because the reset that ends a row drops the colours; the first
    // cell therefore always writes its sequence.
    std::optional<CellLook> current;
    for (int col = 1; col <= kScreenColumns; ++col) {
      const CellLook look = LookOf(screen.Attr(col, row), screen.mono);
      if (look != current) {
        out += AnsiSgr(look);
        current = look;
      }
      AppendUtf8(out, kCp866Glyphs[screen.Char(col, row)]);
    }
    out += "\x1b[0m\n";
  }
  return out;
}

std::string ScreenHtml(const ScreenSnapshot& screen) {
  // The style block travels inside the fragment, so blinking needs no outside stylesheet. Only the
  // text turns transparent, and the paper stays.
  std::string out =
      "<pre class=\"vp-screen\" style=\"display:inline-block;margin:0;padding:0;"
      "font-family:monospace;line-height:1;background:#000000\">"
      "<style>.vp-screen .vp-blink{animation:vp-blink 0.9s step-end infinite}"
      "@keyframes vp-blink{50%{color:transparent}}</style>";
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row > 1) out += "\n";
    int col = 1;
    // Only the inner loop advances col. Its first test compares a cell with its own look, so each
    // pass consumes at least one cell and the loop ends.
    while (col <= kScreenColumns) {
      const CellLook look = LookOf(screen.Attr(col, row), screen.mono);
      out += "<span";
      if (look.blink) out += " class=\"vp-blink\"";
      out += " style=\"" + SpanStyle(look) + "\">";
      // One span for each run of cells that look the same.
      while (col <= kScreenColumns && LookOf(screen.Attr(col, row), screen.mono) == look) {
        AppendHtmlGlyph(out, kCp866Glyphs[screen.Char(col, row)]);
        ++col;
      }
      out += "</span>";
    }
  }
  out += "</pre>";
  return out;
}

// Scans row by row from the top left. Only codes and attributes count: screens that differ just in
// cursor or mono give nullopt, and DescribeDifference then returns an empty string.
std::optional<CellPosition> FirstDifference(const ScreenSnapshot& a, const ScreenSnapshot& b) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenColumns; ++col)
      if (a.Char(col, row) != b.Char(col, row) || a.Attr(col, row) != b.Attr(col, row))
        return CellPosition{col, row};
  return std::nullopt;
}

namespace {

std::string CellText(const ScreenSnapshot& s, CellPosition at) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02Xh/%02Xh ", s.Char(at.col, at.row), s.Attr(at.col, at.row));
  std::string out = buf;
  AppendUtf8(out, kCp866Glyphs[s.Char(at.col, at.row)]);
  return out;
}

}  // namespace

std::string DescribeDifference(const ScreenSnapshot& want, const ScreenSnapshot& got) {
  const auto at = FirstDifference(want, got);
  if (!at) return {};
  return "screens differ first at column " + std::to_string(at->col) + " row " +
         std::to_string(at->row) + ": want " + CellText(want, *at) + ", got " + CellText(got, *at) +
         "\nwant:\n" + ScreenAnsi(want) + "got:\n" + ScreenAnsi(got);
}

void PrintTo(const ScreenSnapshot& screen, std::ostream* out) {
  *out << (screen.mono ? "monochrome screen" : "colour screen");
  // Adds 1 so that the cursor is counted like the columns and rows in DescribeDifference.
  if (screen.cursor_visible)
    *out << ", cursor at column " << screen.cursor_col + 1 << " row " << screen.cursor_row + 1;
  *out << "\n" << ScreenAnsi(screen);
}

}  // namespace vp::platform

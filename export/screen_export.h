// The emulated screen as others see it: a snapshot of the 80x25 cells the
// video mode shows, and that snapshot as UTF-8 text, as ANSI colour text for a
// terminal, and as a self-contained HTML <pre> in the PC's palette. Standard
// library only: both machines, the tests and client programs use it.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <vendaris/export/vga_font.h>
#include <vendaris/platform/video.h>

namespace vp::platform {

// The shown screen at one moment: character and attribute of each cell, in
// video memory order, and whether it is the monochrome screen (mode 7).
struct VideoSnapshot {
  std::array<uint8_t, kScreenBytes> cells{};
  bool mono = false;
  // The hardware cursor, counted from 0; seen only while visible.
  int cursor_col = 0;
  int cursor_row = 0;
  bool cursor_visible = false;

  // Cell of the screen, col 1..80, row 1..25.
  uint8_t Char(int col, int row) const { return cells[Index(col, row)]; }
  uint8_t Attr(int col, int row) const { return cells[Index(col, row) + 1]; }
  friend bool operator==(const VideoSnapshot&, const VideoSnapshot&) = default;

 private:
  static std::size_t Index(int col, int row) {
    return static_cast<std::size_t>(2 * ((row - 1) * kScreenColumns + (col - 1)));
  }
};

// The screen the adapter shows now.
VideoSnapshot Snapshot(const VideoAdapter& video);

// All 25 rows as UTF-8 glyphs, joined by '\n' (00h shows as a blank).
std::string ScreenText(const VideoSnapshot& screen);

// The screen for a terminal: one line per row, each ending in '\n'. A row
// starts with its first cell's full SGR and sets colours again only where the
// attribute changes; bright inks are 90-97, blink is 5, and monochrome
// attributes are shown as the monochrome adapter reads them (grey, bright,
// underline, reverse, invisible). Each row ends with a reset, so nothing
// leaks into the terminal.
std::string ScreenAnsi(const VideoSnapshot& screen);

// A colour of the VGA palette (0xRRGGBB) as "#rrggbb", for CSS and for
// the players of recordings.
std::string HexColour(uint32_t rgb);

// The ANSI colour number (0-15: black, red, green, yellow, blue, magenta,
// cyan, white, then the bright ones) of a PC colour (0-15: black, blue,
// green, cyan, red, magenta, brown, light grey, then the bright ones).
constexpr int AnsiColourNumber(int pc_colour) {
  constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (pc_colour & 8) | kOrder[pc_colour & 7];
}

// The SGR sequence that sets a cell's look from scratch: "\x1b[0", then ;5
// for blink, ;4 for underline, the ink (30-37, bright 90-97) and the paper
// (40-47), and "m".
std::string AnsiSgr(const CellLook& look);

// The screen as one self-contained <pre> element, to put in a page of UTF-8
// text: runs of cells of one attribute in spans coloured from the VGA palette,
// the visible cursor drawn as the VGA draws it, blinking text blinking by a
// CSS animation defined in the element itself. The rows are as tall as the
// font makes them (line-height:normal), so that no row's background covers
// another; in the first font of its list, DejaVu Sans Mono, the box drawing
// characters join across rows and columns. The page's font size sets the
// screen's size.
std::string ScreenHtml(const VideoSnapshot& screen);

// The same screen as a whole HTML page (doctype, UTF-8, the title given), to
// be written to a file and opened in a browser.
std::string ScreenHtmlPage(const VideoSnapshot& screen, std::string_view title = "80x25 PC screen");

// The first cell (col, row, 1-based, row order) where two screens differ in
// character or attribute; nullopt when they are the same.
struct CellPosition {
  int col = 0;
  int row = 0;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};
std::optional<CellPosition> FirstDifference(const VideoSnapshot& a, const VideoSnapshot& b);

// For a failing comparison: where two screens first differ, and both screens
// in colour (ANSI); empty when they are the same.
std::string DescribeDifference(const VideoSnapshot& want, const VideoSnapshot& got);

// Prints the screen in colour (ANSI); GoogleTest uses it when a comparison of
// two snapshots fails.
void PrintTo(const VideoSnapshot& screen, std::ostream* out);

}  // namespace vp::platform

#pragma GCC visibility pop

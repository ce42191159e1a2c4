/*
 * Draws a text screen into a picture of colour numbers, cell by cell, and compares finished
 * pictures. RenderCell does the drawing: Render runs it over the whole screen, RenderChanges only
 * over the cells whose look changed. An updated picture therefore equals a full Render only if the
 * caller passes the snapshot and options it was last drawn with. Screen cells count from 1, pixels
 * and the snapshot's cursor from 0.
 */
#include <vendaris/export/pictures/picture.h>

#include <algorithm>

#include <vendaris/export/vga_font.h>

namespace vp::pictures {

using platform::kCellHeight;
using platform::kCellWidth;

namespace {

// Whether the cursor is drawn in the cell (col, row 1-based).
bool CursorShown(const platform::VideoSnapshot& s, RenderOptions options, int col, int row) {
  // A cursor at column 0 lies in cell 1, hence the - 1. One outside the screen matches no cell and
  // is not drawn.
  return options.cursor && s.cursor_visible && s.cursor_col == col - 1 && s.cursor_row == row - 1;
}

// Whether a cell of this attribute shows its glyph (a blinking one only in
// the blink's "on" phase).
bool GlyphShows(uint8_t attr, bool mono, RenderOptions options) {
  return !platform::LookOf(attr, mono).blink || options.blink_on;
}

// Writes paper as well as ink, so nothing of the old contents is left when RenderChanges draws
// over a cell.
void RenderCell(const platform::VideoSnapshot& screen, int col, int row, RenderOptions options,
                Picture& p) {
  const uint8_t code = screen.Char(col, row);
  const platform::CellLook look = platform::LookOf(screen.Attr(col, row), screen.mono);
  const bool glyph_shows = GlyphShows(screen.Attr(col, row), screen.mono, options);
  const bool cursor_here = CursorShown(screen, options, col, row);
  for (int y = 0; y < kCellHeight; ++y) {
    // In a picture 720 wide, the top line of column 2, row 2 starts at pixel 16 * 720 + 9 = 11529.
    uint8_t* line = &p.pixels[static_cast<size_t>(((row - 1) * kCellHeight + y) * p.width +
                                                  (col - 1) * kCellWidth)];
    const bool underline = look.underline && y == kUnderlineRow && glyph_shows;
    const bool cursor_line = cursor_here && y >= kCursorTop && y <= kCursorBottom;
    for (int x = 0; x < kCellWidth; ++x) {
      const bool ink =
          cursor_line || underline || (glyph_shows && platform::GlyphPixel(code, x, y));
      line[x] = ink ? look.ink : look.paper;
    }
  }
}

}  // namespace

Picture Render(const platform::VideoSnapshot& screen, RenderOptions options) {
  Picture p;
  p.width = kScreenWidth;
  p.height = kScreenHeight;
  p.pixels.resize(static_cast<size_t>(p.width * p.height));
  for (int row = 1; row <= platform::kScreenRows; ++row)
    for (int col = 1; col <= platform::kScreenColumns; ++col)
      RenderCell(screen, col, row, options, p);
  return p;
}

PixelRect RenderChanges(const platform::VideoSnapshot& before,
                        const platform::VideoSnapshot& screen, Picture& picture,
                        RenderOptions options) {
  return RenderChanges(before, options, screen, picture, options);
}

PixelRect RenderChanges(const platform::VideoSnapshot& before, RenderOptions before_options,
                        const platform::VideoSnapshot& screen, Picture& picture,
                        RenderOptions options) {
  PixelRect drawn;
  for (int row = 1; row <= platform::kScreenRows; ++row)
    for (int col = 1; col <= platform::kScreenColumns; ++col) {
      const uint8_t attr = screen.Attr(col, row);
      // When the cursor moves, this fails for its old cell as well as its new one, so the old
      // cursor is erased. A change of blink phase alone redraws just the blinking cells.
      const bool same =
          before.mono == screen.mono && before.Char(col, row) == screen.Char(col, row) &&
          before.Attr(col, row) == attr &&
          GlyphShows(attr, screen.mono, before_options) == GlyphShows(attr, screen.mono, options) &&
          CursorShown(before, before_options, col, row) == CursorShown(screen, options, col, row);
      if (same) continue;
      RenderCell(screen, col, row, options, picture);
      drawn =
          Union(drawn, {(col - 1) * kCellWidth, (row - 1) * kCellHeight, kCellWidth, kCellHeight});
    }
  return drawn;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  // Without these two tests the {0, 0, 0, 0} that RenderChanges starts from would stretch its
  // result to the top left corner.
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x1 = std::min(a.x, b.x), y1 = std::min(a.y, b.y);
  // Far edges are compared, not sizes: {0, 0, 9, 16} and {18, 16, 9, 16} give {0, 0, 27, 32}, the
  // gap included.
  const int x2 = std::max(a.x + a.w, b.x + b.w), y2 = std::max(a.y + a.h, b.y + b.h);
  return {x1, y1, x2 - x1, y2 - y1};
}

RgbPicture ToRgb(const Picture& picture) {
  RgbPicture rgb;
  rgb.width = picture.width;
  rgb.height = picture.height;
  rgb.pixels.reserve(picture.pixels.size());
  for (const uint8_t c : picture.pixels) rgb.pixels.push_back(platform::kVgaPalette[c & 15]);
  return rgb;
}

platform::CellPosition FirstDifferentCell(const RgbPicture& a, const RgbPicture& b) {
  if (a.width != b.width || a.height != b.height) return {1, 1};
  // The search goes by pixel lines, so of two cells in one row the one that differs higher up is
  // found first. Pixel (10, 17) is column 2, row 2.
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) return {x / kCellWidth + 1, y / kCellHeight + 1};
  return {0, 0};
}

platform::CellPosition FirstDifferentCell(const RgbPicture& a, const Picture& b,
                                          const PixelRect& region) {
  if (a.width != b.width || a.height != b.height) return {1, 1};
  // The region is cut to the picture, so it may reach over the edges; an empty one compares
  // nothing and gives {0, 0}.
  const int x2 = std::min(a.width, region.x + region.w);
  const int y2 = std::min(a.height, region.y + region.h);
  for (int y = std::max(0, region.y); y < y2; ++y)
    for (int x = std::max(0, region.x); x < x2; ++x)
      if (a.At(x, y) != platform::kVgaPalette[b.At(x, y) & 15])
        return {x / kCellWidth + 1, y / kCellHeight + 1};
  return {0, 0};
}

}  // namespace vp::pictures

/*
 * Renders a screen snapshot as palette indices, converts such a picture to RGB, and locates the
 * first cell where two RGB pictures disagree.
 */
#include "pictures/picture.h"

#include "platform/vga_font.h"

namespace vp::pictures {

using platform::kCellHeight;
using platform::kCellWidth;

Picture Render(const platform::ScreenSnapshot& screen, RenderOptions options) {
  Picture p;
  p.width = kScreenWidth;
  p.height = kScreenHeight;
  p.pixels.resize(static_cast<size_t>(p.width * p.height));
  const bool cursor = options.cursor && screen.cursor_visible;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int col = 1; col <= platform::kScreenColumns; ++col) {
      const uint8_t code = screen.Char(col, row);
      const platform::CellLook look = platform::LookOf(screen.Attr(col, row), screen.mono);
      // A blinking character in its off phase loses its glyph and its attribute underline, but the
      // cursor is still drawn over it.
      const bool glyph_shows = !look.blink || options.blink_on;
      // Snapshot cells are addressed from 1 but the cursor position counts from 0, hence the
      // subtraction.
      const bool cursor_here =
          cursor && screen.cursor_col == col - 1 && screen.cursor_row == row - 1;
      for (int y = 0; y < kCellHeight; ++y) {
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
  }
  return p;
}

RgbPicture ToRgb(const Picture& picture) {
  RgbPicture rgb;
  rgb.width = picture.width;
  rgb.height = picture.height;
  rgb.pixels.reserve(picture.pixels.size());
  // The mask keeps the index within 16 palette entries.
  for (const uint8_t c : picture.pixels) rgb.pixels.push_back(platform::kVgaPalette[c & 15]);
  return rgb;
}

platform::CellPosition FirstDifferentCell(const RgbPicture& a, const RgbPicture& b) {
  // Pictures of different sizes count as differing from the first cell on.
  if (a.width != b.width || a.height != b.height) return {1, 1};
  // Pixels are scanned line by line, so the topmost differing line decides, even if a cell further
  // left differs lower down. Pixel (10, 17) gives cell (2, 2).
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) return {x / kCellWidth + 1, y / kCellHeight + 1};
  // Cells count from 1, so (0, 0) can only mean that the pictures are equal.
  return {0, 0};
}

}  // namespace vp::pictures

// The VGA text screen as pixels: the 80x25 cells of the video memory drawn in
// 9x16 character cells (720x400 pixels) in a 16-colour palette with the PC's
// glyphs and their ninth column as export/vga_font.h reads them; attribute
// bit 7 blinks the character (the background then has 8 colours); the cursor
// is an underline in the ink of its cell. Only the cells whose look changed
// are drawn again, and the painter says which rectangle they cover.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <vendaris/export/vga_font.h>
#include <vendaris/platform/video.h>

namespace vp::platform::web {

class ScreenPainter {
 public:
  static constexpr int kCellWidth = platform::kCellWidth;
  static constexpr int kCellHeight = platform::kCellHeight;
  static constexpr int kWidth = kScreenColumns * kCellWidth;  // 720
  static constexpr int kHeight = kScreenRows * kCellHeight;   // 400
  static constexpr int kCursorFirstLine = platform::kCursorTop;
  static constexpr int kCursorLastLine = platform::kCursorBottom;

  // font: the glyph of each code (kVgaFont, or a test's own); palette: the
  // 16 colours as 0xRRGGBB.
  ScreenPainter(const std::array<VgaGlyph, 256>& font, const std::array<uint32_t, 16>& palette);

  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width == 0 || height == 0; }
  };

  // What the blink and the cursor show at this moment.
  struct Phase {
    bool characters_on = true;  // blinking characters visible
    bool cursor_on = true;      // the cursor's blink
  };

  // Draws the cells of `cells` (4000 bytes: character, attribute, ...) that
  // look different from what was drawn; returns the rectangle they cover.
  Rect Paint(std::span<const uint8_t, kScreenBytes> cells, int cursor_col, int cursor_row,
             bool cursor_visible, Phase phase);
  // Forgets what was drawn: the next Paint draws every cell.
  void Invalidate() { valid_ = false; }

  // The picture: kWidth x kHeight pixels, row by row, each as the bytes
  // R, G, B, A in memory (what a canvas's ImageData holds).
  const uint32_t* pixels() const { return pixels_.data(); }
  // The pixel at (x, y) as 0xRRGGBB.
  uint32_t RgbAt(int x, int y) const;

 private:
  // What one cell shows: enough to tell whether it must be drawn again.
  struct Look {
    uint8_t ch = 0;
    uint8_t ink = 0;  // the glyph's colour (the paper when a blink hides it)
    uint8_t paper = 0;
    uint8_t cursor = 0;  // 1 when the cursor's underline is drawn in it
    bool operator==(const Look&) const = default;
  };
  void DrawCell(int col, int row, const Look& look);

  std::array<VgaGlyph, 256> font_;
  std::array<uint32_t, 16> colours_;  // as stored in pixels_
  std::vector<uint32_t> pixels_;
  std::array<Look, kScreenColumns * kScreenRows> shown_{};
  bool valid_ = false;
};

}  // namespace vp::platform::web

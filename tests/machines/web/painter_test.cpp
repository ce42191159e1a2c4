// The VGA screen as pixels: glyphs in 9x16 cells, the ninth column, the
// blink, the cursor, and only the changed cells drawn again.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <vendaris/machines/web/internal/painter.h>

namespace vp::platform::web {
namespace {

constexpr std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A font whose every glyph is one row of pixels: row (code % 16) lit in the
// pixels of the code's low byte, so each glyph is told from the others.
std::array<VgaGlyph, 256> TestFont() {
  std::array<VgaGlyph, 256> f{};
  for (int code = 0; code < 256; ++code)
    f[static_cast<size_t>(code)][static_cast<size_t>(code % 16)] = 0x81;
  return f;
}

struct Fixture {
  std::array<VgaGlyph, 256> font = TestFont();
  ScreenPainter painter{font, kPalette};
  std::array<uint8_t, kScreenBytes> cells{};
  Fixture() {
    for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
      cells[static_cast<size_t>(2 * i)] = ' ';
      cells[static_cast<size_t>(2 * i + 1)] = 0x07;
    }
  }
  void Set(int col, int row, uint8_t ch, uint8_t attr) {
    const auto i = static_cast<size_t>(2 * (row * kScreenColumns + col));
    cells[i] = ch;
    cells[i + 1] = attr;
  }
  ScreenPainter::Rect Paint(ScreenPainter::Phase phase = {}, int ccol = 0, int crow = 0,
                            bool cursor = false) {
    return painter.Paint(cells, ccol, crow, cursor, phase);
  }
  // Pixel (x, y) of cell (col, row).
  uint32_t At(int col, int row, int x, int y) const {
    return painter.RgbAt(col * 9 + x, row * 16 + y);
  }
};

TEST(WebPainter, GlyphsInkPaperAndTheNinthColumn) {
  Fixture f;
  f.Set(3, 2, 0x41, 0x1E);  // 'A' (row 1 lit), yellow on blue
  f.Set(4, 2, 0xC4, 0x1E);  // a line-drawing code (row 4 lit): its ninth column repeats the eighth
  const auto r = f.Paint();
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.width, ScreenPainter::kWidth);  // the first paint draws everything
  EXPECT_EQ(f.At(3, 2, 0, 1), 0xFFFF55u);
  EXPECT_EQ(f.At(3, 2, 7, 1), 0xFFFF55u);
  EXPECT_EQ(f.At(3, 2, 1, 1), 0x0000AAu);
  EXPECT_EQ(f.At(3, 2, 8, 1), 0x0000AAu);  // blank ninth column
  EXPECT_EQ(f.At(3, 2, 0, 0), 0x0000AAu);
  EXPECT_EQ(f.At(4, 2, 7, 4), 0xFFFF55u);
  EXPECT_EQ(f.At(4, 2, 8, 4), 0xFFFF55u);
  EXPECT_EQ(f.At(0, 0, 1, 0), 0x000000u);  // a blank: paper 0
}

TEST(WebPainter, OnlyChangedCellsAreDrawnAgain) {
  Fixture f;
  f.Paint();
  EXPECT_TRUE(f.Paint().empty());
  f.Set(10, 3, 'x', 0x07);
  f.Set(12, 5, 'y', 0x07);
  const auto r = f.Paint();
  EXPECT_EQ(r.x, 10 * 9);
  EXPECT_EQ(r.y, 3 * 16);
  EXPECT_EQ(r.width, 3 * 9);
  EXPECT_EQ(r.height, 3 * 16);
  f.painter.Invalidate();
  EXPECT_EQ(f.Paint().height, ScreenPainter::kHeight);
}

TEST(WebPainter, BlinkHidesTheGlyphAndKeepsEightPaperColours) {
  Fixture f;
  f.Set(0, 0, 0x41, 0xCE);  // blinking yellow on red (bit 7 blinks, paper 4)
  f.Paint({.characters_on = true});
  EXPECT_EQ(f.At(0, 0, 0, 1), 0xFFFF55u);
  EXPECT_EQ(f.At(0, 0, 1, 1), 0xAA0000u);
  const auto r = f.Paint({.characters_on = false});
  EXPECT_EQ(r.width, 9);  // only the blinking cell
  EXPECT_EQ(f.At(0, 0, 0, 1), 0xAA0000u);
}

TEST(WebPainter, TheCursorIsAnUnderlineInItsCellsInkAndBlinks) {
  Fixture f;
  f.Set(5, 6, ' ', 0x1A);
  f.Paint({.cursor_on = true}, 5, 6, true);
  for (int y : {ScreenPainter::kCursorFirstLine, ScreenPainter::kCursorLastLine})
    for (int x = 0; x < 9; ++x) EXPECT_EQ(f.At(5, 6, x, y), 0x55FF55u);
  EXPECT_EQ(f.At(5, 6, 0, 12), 0x0000AAu);
  EXPECT_EQ(f.At(5, 6, 0, 15), 0x0000AAu);
  f.Paint({.cursor_on = false}, 5, 6, true);
  EXPECT_EQ(f.At(5, 6, 0, 13), 0x0000AAu);
  f.Paint({.cursor_on = true}, 5, 6, false);  // parked off the screen
  EXPECT_EQ(f.At(5, 6, 0, 13), 0x0000AAu);
}

}  // namespace
}  // namespace vp::platform::web

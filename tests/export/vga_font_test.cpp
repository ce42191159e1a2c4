// The VGA glyphs, the ninth pixel column and the reading of attribute bytes.
#include <vendaris/export/vga_font.h>

#include <gtest/gtest.h>

#include <vendaris/platform/cp866.h>

namespace vp::platform {
namespace {

int InkPixels(uint8_t code) {
  int n = 0;
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x) n += GlyphPixel(code, x, y) ? 1 : 0;
  return n;
}

TEST(VgaFont, EveryCodeHasInkExceptTheBlankGlyphs) {
  for (int code = 0; code < 256; ++code) {
    const char32_t cp = kCp866Glyphs[static_cast<size_t>(code)];
    const bool blank = cp == U' ' || cp == 0x00A0;
    EXPECT_EQ(InkPixels(static_cast<uint8_t>(code)) == 0, blank) << "code " << code;
  }
}

TEST(VgaFont, PointersAtTenAndElevenPointRightAndLeft) {
  // The right pointer's rows start at the left edge, the left pointer's end
  // one pixel short of the right edge (the font's own drawing).
  const VgaGlyph& right = kVgaFont[0x10];
  const VgaGlyph& left = kVgaFont[0x11];
  int right_left_edge = 0, left_right_edge = 0;
  for (int y = 0; y < kGlyphHeight; ++y) {
    right_left_edge += (right[static_cast<size_t>(y)] & 0x80) ? 1 : 0;
    left_right_edge += (left[static_cast<size_t>(y)] & 0x02) ? 1 : 0;
    EXPECT_EQ(right[static_cast<size_t>(y)] & 0x01, 0) << "row " << y;
    EXPECT_EQ(left[static_cast<size_t>(y)] & 0x80, 0) << "row " << y;
  }
  EXPECT_GT(right_left_edge, 5);
  EXPECT_GT(left_right_edge, 5);
}

// The VGA's ninth column: the box-drawing codes C0h-DFh repeat the glyph's
// eighth column there, every other code leaves it blank. The expectation is
// read from the font's glyph rows themselves.
TEST(VgaFont, NinthColumnRepeatsTheEighthOnlyForLineDrawingCodes) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    const bool repeats = code >= 0xC0 && code <= 0xDF;
    for (int y = 0; y < kCellHeight; ++y) {
      const bool eighth = (kVgaFont[c][static_cast<size_t>(y)] & 0x01) != 0;
      EXPECT_EQ(GlyphPixel(c, 8, y), repeats && eighth) << "code " << code << " row " << y;
    }
  }
  // Glyphs whose right edge is known by their shape: lines and blocks that
  // go on to the cell's right edge join the next cell, the others do not.
  struct Edge {
    uint8_t code;
    const char* name;
    bool joins;
  };
  const Edge edges[] = {
      {0xC4, "─", true},
      {0xCD, "═", true},
      {0xC1, "┴", true},
      {0xC2, "┬", true},
      {0xC3, "├", true},
      {0xC5, "┼", true},
      {0xC8, "╚", true},
      {0xDA, "┌", true},
      {0xDB, "█", true},
      {0xDC, "▄", true},
      {0xDE, "▐", true},
      {0xDF, "▀", true},
      {0xD9, "┘", false},
      {0xDD, "▌", false},
      {0xB3, "│", false},
      {0xBF, "┐", false},
      // The shades have ink in the eighth column, but lie outside the range.
      {0xB0, "░", false},
      {0xB1, "▒", false},
      {0xB2, "▓", false},
  };
  for (const Edge& e : edges) {
    int ink = 0;
    for (int y = 0; y < kCellHeight; ++y) ink += GlyphPixel(e.code, 8, y) ? 1 : 0;
    EXPECT_EQ(ink > 0, e.joins) << e.name << " has " << ink << " pixels there";
  }
  // The full block has no gap anywhere in its ninth column.
  for (int y = 0; y < kCellHeight; ++y) EXPECT_TRUE(GlyphPixel(0xDB, 8, y)) << "row " << y;
}

TEST(VgaFont, PaletteHasTheVgaBrown) {
  EXPECT_EQ(kVgaPalette[1], 0x0000AAu);
  EXPECT_EQ(kVgaPalette[6], 0xAA5500u);
  EXPECT_EQ(kVgaPalette[7], 0xAAAAAAu);
  EXPECT_EQ(kVgaPalette[14], 0xFFFF55u);
}

TEST(CellLook, ColourAndMonochromeReadings) {
  struct Case {
    uint8_t attr;
    bool mono;
    CellLook look;
  };
  const Case cases[] = {
      {0x1E, false, {14, 1, false, false}},  // yellow on blue
      {0xCF, false, {15, 4, true, false}},   // blinking white on red
      {0x07, true, {7, 0, false, false}},    // normal
      {0x0F, true, {15, 0, false, false}},   // bright
      {0x70, true, {0, 7, false, false}},    // reverse
      {0xF0, true, {0, 7, true, false}},     // blinking reverse
      {0x00, true, {0, 0, false, false}},    // invisible
      {0x01, true, {7, 0, false, true}},     // underlined
      {0x09, true, {15, 0, false, true}},    // bright underlined
      {0x1E, true, {15, 0, false, false}},   // a colour attribute on the mono screen
  };
  for (const Case& c : cases) {
    const CellLook got = LookOf(c.attr, c.mono);
    EXPECT_EQ(got, c.look) << "attr " << int{c.attr} << (c.mono ? " mono" : " colour") << ": ink "
                           << int{got.ink} << " paper " << int{got.paper};
  }
}

}  // namespace
}  // namespace vp::platform

// The PC's own look: the 8x16 glyphs of the VGA text mode for the 256 codes of
// code page 866, the 16 colours of the VGA palette and the monochrome
// adapter's reading of an attribute. Anything that draws the emulated screen
// as pixels (pictures, a canvas) takes its glyphs and colours from here.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vp::platform {

inline constexpr int kGlyphWidth = 8;  // pixels of a glyph
inline constexpr int kGlyphHeight = 16;
inline constexpr int kCellWidth = 9;  // a VGA text cell: 9 pixel columns, the 9th extra
inline constexpr int kCellHeight = 16;
// The scan lines of the cursor in a cell, as the BIOS sets them, and the
// monochrome adapter's underline.
inline constexpr int kCursorTop = 13;
inline constexpr int kCursorBottom = 14;
inline constexpr int kUnderlineRow = 15;

// One glyph: 16 rows, the leftmost pixel in bit 7.
using VgaGlyph = std::array<uint8_t, kGlyphHeight>;

// The glyph of each character code (see export/vga_font.cpp for its origin).
extern const std::array<VgaGlyph, 256> kVgaFont;

// Whether pixel x (0..8) of row y (0..15) of a cell showing `code` is ink. The
// 9th column repeats the 8th for the line-drawing codes C0h-DFh, so their
// lines join; for every other code it is blank.
constexpr bool GlyphPixel(const std::array<VgaGlyph, 256>& font, uint8_t code, int x, int y) {
  const uint8_t row = font[code][static_cast<std::size_t>(y)];
  if (x == 8) return code >= 0xC0 && code <= 0xDF && (row & 1) != 0;
  return ((row >> (7 - x)) & 1) != 0;
}
inline bool GlyphPixel(uint8_t code, int x, int y) { return GlyphPixel(kVgaFont, code, x, y); }

// The standard VGA palette of the text mode, as 0xRRGGBB, by PC colour number
// (blue, green, cyan, red, magenta, brown, light grey, then the bright ones).
inline constexpr std::array<uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// How one cell's attribute byte looks, in PC colour numbers.
struct CellLook {
  uint8_t ink = 7;
  uint8_t paper = 0;
  bool blink = false;      // bit 7: the glyph blinks (the paper stays)
  bool underline = false;  // monochrome only: a line on the cell's bottom row
  friend constexpr bool operator==(const CellLook&, const CellLook&) = default;
};

// In colour, ink is bits 0-3, paper bits 4-6 and bit 7 blinks. In monochrome
// (BIOS mode 7) the attribute is read as the monochrome adapter does: ink 0 on
// paper 7 is reverse, ink 0 on paper 0 invisible, ink 1 underlined; bit 3
// brightens the ink and bit 7 blinks. A monochrome screen is shown in grey.
constexpr CellLook LookOf(uint8_t attr, bool mono) {
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  if (!mono) {
    look.ink = attr & 15;
    look.paper = (attr >> 4) & 7;
    return look;
  }
  const int ink = attr & 7;
  const int paper = (attr >> 4) & 7;
  const bool bright = (attr & 8) != 0;
  if (ink == 0 && paper == 0) {
    look.ink = 0;
    look.paper = 0;
  } else if (ink == 0 && paper == 7) {
    look.ink = 0;
    look.paper = 7;
  } else {
    look.ink = bright ? 15 : 7;
    look.paper = 0;
    look.underline = ink == 1;
  }
  return look;
}

}  // namespace vp::platform

#pragma GCC visibility pop

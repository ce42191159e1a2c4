// The emulated screen as a VGA monitor drew it: 9x16 pixel cells (720x400
// for the screen), the VGA palette and the PC's own glyphs. A picture keeps
// one PC colour number per pixel; the PNG and GIF files are made from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vendaris/export/screen_export.h>
#include <vendaris/export/vga_font.h>

namespace vp::pictures {

// One PC colour (0..15, see platform::kVgaPalette) per pixel, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  friend bool operator==(const Picture&, const Picture&) = default;
};

// Pixels as 0xRRGGBB, as a decoder gives them back.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

struct RenderOptions {
  // Blinking text in its "on" phase (the glyph shows) or "off" (paper only).
  bool blink_on = true;
  // Draw the hardware cursor (two lines near the bottom of its cell, in the
  // cell's ink) where it is visible.
  bool cursor = false;
};

inline constexpr int kScreenWidth = 720;
inline constexpr int kScreenHeight = 400;
using platform::kCursorBottom;
using platform::kCursorTop;
using platform::kUnderlineRow;

Picture Render(const platform::VideoSnapshot& screen, RenderOptions options = {});

// Draws again into `picture` (a Render of `before`) only the cells where
// `screen` differs from `before`, and the cells of the cursor if it moved.
// The rectangle of pixels it drew, empty when nothing changed.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};
PixelRect RenderChanges(const platform::VideoSnapshot& before,
                        const platform::VideoSnapshot& screen, Picture& picture,
                        RenderOptions options = {});
// The same for a picture drawn with other options (the blink or the cursor in
// another phase): a cell is drawn again also where only its look changed.
PixelRect RenderChanges(const platform::VideoSnapshot& before, RenderOptions before_options,
                        const platform::VideoSnapshot& screen, Picture& picture,
                        RenderOptions options);

// The smallest rectangle holding both.
PixelRect Union(const PixelRect& a, const PixelRect& b);

RgbPicture ToRgb(const Picture& picture);

// The first pixel where two pictures differ, as the screen cell it lies in
// (1-based), or {0, 0} when they are the same; a size mismatch is cell {1, 1}.
platform::CellPosition FirstDifferentCell(const RgbPicture& a, const RgbPicture& b);
// A decoded picture against a drawn one, looking only inside `region`.
platform::CellPosition FirstDifferentCell(const RgbPicture& a, const Picture& b,
                                          const PixelRect& region);

}  // namespace vp::pictures

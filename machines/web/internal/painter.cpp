/*
 * Keeps a pixel picture of the text screen in step with video memory. Paint reduces each cell to
 * its look, compares that with the look last drawn, and has DrawCell repaint the cells that
 * differ. The blink and cursor phases are folded into the look, so a phase change needs no
 * separate handling.
 */
#include <vendaris/machines/web/internal/painter.h>

#include <algorithm>
#include <cstring>

namespace vp::platform::web {

namespace {

// 0xRRGGBB as the four bytes R, G, B, A in memory.
uint32_t Stored(uint32_t rgb) {
  // Going through bytes makes the memory order independent of the processor: 0x112233 is stored as
  // 11 22 33 FF.
  const uint8_t bytes[4] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb), 0xFF};
  uint32_t v = 0;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

}  // namespace

ScreenPainter::ScreenPainter(const std::array<VgaGlyph, 256>& font,
                             const std::array<uint32_t, 16>& palette)
    : font_(font), pixels_(static_cast<size_t>(kWidth * kHeight), Stored(0)) {
  for (size_t i = 0; i < colours_.size(); ++i) colours_[i] = Stored(palette[i]);
}

uint32_t ScreenPainter::RgbAt(int x, int y) const {
  uint8_t bytes[4];
  std::memcpy(bytes, &pixels_[static_cast<size_t>(y * kWidth + x)], sizeof bytes);
  return uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2];
}

void ScreenPainter::DrawCell(int col, int row, const Look& look) {
  const uint32_t ink = colours_[look.ink];
  const uint32_t paper = colours_[look.paper];
  uint32_t* top = &pixels_[static_cast<size_t>(row * kCellHeight * kWidth + col * kCellWidth)];
  for (int line = 0; line < kCellHeight; ++line) {
    uint32_t* p = top + line * kWidth;
    const bool underline = look.cursor != 0 && line >= kCursorFirstLine && line <= kCursorLastLine;
    for (int x = 0; x < kCellWidth; ++x)
      p[x] = underline || GlyphPixel(font_, look.ch, x, line) ? ink : paper;
  }
}

ScreenPainter::Rect ScreenPainter::Paint(std::span<const uint8_t, kScreenBytes> cells,
                                         int cursor_col, int cursor_row, bool cursor_visible,
                                         Phase phase) {
  // The bounds start inside out, so the first changed cell sets all four; right still at -1 means
  // nothing changed.
  int left = kScreenColumns, right = -1, top = kScreenRows, bottom = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      const auto i = static_cast<size_t>(row * kScreenColumns + col);
      const CellLook cell = LookOf(cells[2 * i + 1], false);
      Look look;
      look.ch = cells[2 * i];
      look.paper = cell.paper;
      // Hiding a character by giving it the paper's colour changes its look, so a blink redraws
      // the blinking cells and leaves steady ones alone.
      look.ink = cell.blink && !phase.characters_on ? cell.paper : cell.ink;
      look.cursor = cursor_visible && phase.cursor_on && col == cursor_col && row == cursor_row;
      if (valid_ && shown_[i] == look) continue;
      shown_[i] = look;
      DrawCell(col, row, look);
      left = std::min(left, col);
      right = std::max(right, col);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  valid_ = true;
  if (right < 0) return {};
  // Cells (2,3) to (4,3) give x 18, y 48, width 27, height 16. Unchanged cells between changed
  // ones are included.
  return {left * kCellWidth, top * kCellHeight, (right - left + 1) * kCellWidth,
          (bottom - top + 1) * kCellHeight};
}

}  // namespace vp::platform::web

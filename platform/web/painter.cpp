/*
 * Renders a text screen of character and attribute pairs into an RGBA pixel buffer, redrawing only
 * the cells that look different. Paint reduces each cell to a Look, with blinking and cursor phase
 * already resolved, compares it with the one drawn last and hands changed cells to DrawCell. The
 * constructor converts the palette to the stored pixel format once, so drawing only copies words.
 */
#include "platform/web/painter.h"

#include <algorithm>
#include <cstring>

namespace vp::platform::web {

namespace {

// 0xRRGGBB as the four bytes R, G, B, A in memory.
uint32_t Stored(uint32_t rgb) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb), 0xFF};
  uint32_t v = 0;
  // Copying bytes keeps the order R, G, B, A in memory on little-endian and big-endian machines
  // alike.
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

}  // namespace

ScreenPainter::ScreenPainter(std::span<const uint8_t, 256 * 16> font,
                             const std::array<uint32_t, 16>& palette)
    : pixels_(static_cast<size_t>(kWidth * kHeight), Stored(0)) {
  std::copy(font.begin(), font.end(), font_.begin());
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
  // Glyphs are eight pixels wide and a ninth is added: for C0h to DFh it repeats the eighth, so
  // that horizontal lines join between cells; other characters get paper there.
  const bool line_char = look.ch >= 0xC0 && look.ch <= 0xDF;
  uint32_t* top = &pixels_[static_cast<size_t>(row * kCellHeight * kWidth + col * kCellWidth)];
  for (int line = 0; line < kCellHeight; ++line) {
    uint32_t* p = top + line * kWidth;
    const bool underline = look.cursor != 0 && line >= kCursorFirstLine && line <= kCursorLastLine;
    const uint8_t bits =
        underline ? 0xFF : font_[static_cast<size_t>(look.ch * kCellHeight + line)];
    for (int x = 0; x < 8; ++x) p[x] = (bits & (0x80 >> x)) ? ink : paper;
    p[8] = underline || (line_char && (bits & 1)) ? ink : paper;
  }
}

ScreenPainter::Rect ScreenPainter::Paint(std::span<const uint8_t, kScreenBytes> cells,
                                         int cursor_col, int cursor_row, bool cursor_visible,
                                         Phase phase) {
  int left = kScreenColumns, right = -1, top = kScreenRows, bottom = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      const auto i = static_cast<size_t>(row * kScreenColumns + col);
      const uint8_t attr = cells[2 * i + 1];
      Look look;
      look.ch = cells[2 * i];
      // Attribute 9Eh gives paper 1, ink 14 and, from bit 7, blinking.
      look.paper = (attr >> 4) & 7;
      look.ink = attr & 15;
      if ((attr & 0x80) && !phase.characters_on) look.ink = look.paper;
      look.cursor = cursor_visible && phase.cursor_on && col == cursor_col && row == cursor_row;
      // Until one pass has finished, shown_ does not describe the pixels, so every cell is drawn.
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
  // One box around all changes: if only columns 2 and 5 of a row changed, it spans four columns,
  // including the unchanged cells between them.
  return {left * kCellWidth, top * kCellHeight, (right - left + 1) * kCellWidth,
          (bottom - top + 1) * kCellHeight};
}

}  // namespace vp::platform::web

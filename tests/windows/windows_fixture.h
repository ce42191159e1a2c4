// A headless machine with its window package, and helpers to paint and read
// the screen memory directly.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <vendaris/machines/headless/headless.h>
#include <vendaris/windows/vendaris.h>

namespace vp::testing_support {

inline constexpr int kCols = 80;
inline constexpr int kRows = 25;

// The 2000 cells shown on the screen, row order.
using ScreenImage = std::vector<Cell>;

class WindowsTest : public ::testing::Test {
 protected:
  platform::HeadlessMachine m;
  Vendaris w{m.platform()};

  uint8_t* Memory() { return m.video().Active(); }

  void SetScreenCell(int col, int row, Cell cell) {
    const auto at = static_cast<size_t>(2 * ((row - 1) * kCols + (col - 1)));
    Memory()[at] = cell.ch;
    Memory()[at + 1] = cell.attr;
  }
  Cell ScreenCell(int col, int row) const { return {m.Char(col, row), m.Attr(col, row)}; }

  // Every cell different from its neighbours, so a cell copied to the wrong
  // place shows: letters by column, attributes by row.
  static Cell PatternCell(int col, int row) {
    return {static_cast<uint8_t>('A' + (col - 1) % 26), static_cast<uint8_t>(0x10 + row)};
  }
  void FillScreenPattern() {
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) SetScreenCell(col, row, PatternCell(col, row));
  }
  void FillScreen(Cell cell) {
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) SetScreenCell(col, row, cell);
  }

  ScreenImage Screen() const {
    ScreenImage image;
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) image.push_back(ScreenCell(col, row));
    return image;
  }
  static Cell& At(ScreenImage& image, int col, int row) {
    return image[static_cast<size_t>((row - 1) * kCols + (col - 1))];
  }

  // The text window as 1-based corners.
  std::array<int, 4> TextWindow() {
    const platform::TextWindowEdges e = m.crt().Edges();
    return {e.left + 1, e.top + 1, e.right + 1, e.bottom + 1};
  }
};

// Lists the cells where two screens differ, for readable failures.
inline std::string ScreenDiff(const ScreenImage& want, const ScreenImage& got) {
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    if (want[i] == got[i]) continue;
    if (++shown > 8) {
      out += " ...";
      break;
    }
    out += " (" + std::to_string(i % kCols + 1) + "," + std::to_string(i / kCols + 1) + "): want " +
           std::to_string(want[i].ch) + "/" + std::to_string(want[i].attr) + " got " +
           std::to_string(got[i].ch) + "/" + std::to_string(got[i].attr);
  }
  return out;
}

#define EXPECT_SCREEN_EQ(want, got)                                               \
  do {                                                                            \
    const auto& want_ = (want);                                                   \
    const auto& got_ = (got);                                                     \
    EXPECT_TRUE(want_ == got_) << ::vp::testing_support::ScreenDiff(want_, got_); \
  } while (0)

}  // namespace vp::testing_support

// The windows' buffers: cell access, Put/Show/PutShow text, clearing,
// painting and hiding, refreshing, moving with a shadow, and the behaviour
// on an empty slot.
#include <string>

#include <vendaris/platform/cp866.h>
#include "windows_fixture.h"

namespace vp {
namespace {

using namespace vp::literals;
using testing_support::kCols;
using testing_support::kRows;
using testing_support::WindowsTest;

using Rect = std::array<int, 4>;

// The content buffer's row `row`, columns 1..n, as CP866 bytes.
std::string ContentText(Vendaris& v, int row, int n) {
  // Reads through GetCell, so it sees only the current window and drops the attributes. Columns
  // past the right edge come back as the character of a default Cell.
  std::string s;
  for (int col = 1; col <= n; ++col)
    s += static_cast<char>(v.GetCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row)).ch);
  return s;
}

// The letter depends only on its position, so a text that was shifted or cut at the wrong end does
// not match.
std::string Letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST_F(WindowsTest, CellAccessUsesRowOrderAndIgnoresPositionsOutsideTheWindow) {
  w.OpenWindow(11, 6, 14, 8, 1, 14);  // 4 x 3
  WindowRecord& win = *w.current();
  w.PutCell(2, 3, 'Q', 0x5A);
  w.PutBackCell(4, 1, 'B', 0x21);
  // Rows lie one after another: column 2, row 3 of a window 4 wide is index 2 * 4 + 1 = 9, and
  // column 4, row 1 is index 3.
  EXPECT_EQ(win.content[(3 - 1) * 4 + (2 - 1)], (Cell{'Q', 0x5A}));
  EXPECT_EQ(win.background[3], (Cell{'B', 0x21}));
  EXPECT_EQ(w.GetCell(2, 3), (Cell{'Q', 0x5A}));
  EXPECT_EQ(w.GetBackCell(4, 1), (Cell{'B', 0x21}));

  // Outside the window: no cell of either buffer changes (not even the one a
  // plain index would reach on the neighbouring row), and reads give a blank.
  const auto content = win.content;
  const auto background = win.background;
  // Without a range check, column 5 of row 1 would give index 4, which is column 1 of row 2, and
  // row 4 would give index 12, one past the 12 cells.
  const std::pair<uint8_t, uint8_t> outside[] = {{0, 1}, {5, 1}, {1, 0}, {1, 4}, {255, 255}};
  for (const auto& [col, row] : outside) {
    w.PutCell(col, row, 'X', 0x70);
    w.PutChar(col, row, 'X');
    w.PutBackCell(col, row, 'X', 0x70);
    EXPECT_EQ(w.GetCell(col, row), Cell{}) << int{col} << "," << int{row};
    EXPECT_EQ(w.GetBackCell(col, row), Cell{}) << int{col} << "," << int{row};
  }
  EXPECT_EQ(win.content, content);
  EXPECT_EQ(win.background, background);
}

// The expected count is the smallest of the text's length, 79 and width - col + 1, and not below
// 0: 12 characters from column 3 of 10 give 8, 100 characters from column 1 of 80 give 79.
struct PutTextCase {
  const char* name;
  uint8_t x1, x2;  // window columns on the screen (row 3 only)
  uint8_t col;
  size_t length;
  size_t written;  // characters that reach the buffer from col
};

TEST_F(WindowsTest, PutTextIsCutAtTheRightEdgeAnd79Characters) {
  const PutTextCase cases[] = {
      {"fits", 1, 10, 2, 5, 5},
      {"crosses the edge", 1, 10, 3, 12, 8},
      {"last column", 1, 10, 10, 3, 1},
      {"past the edge", 1, 10, 11, 3, 0},
      {"100 characters into 80 columns", 1, 80, 1, 100, 79},
      {"one-cell window", 40, 40, 1, 5, 1},
  };
  for (const PutTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the window of the previous case, so each case starts with an empty slot 1 and windows
    // do not pile up.
    w.InitWindows();
    FillScreenPattern();
    const auto screen = Screen();
    w.OpenWindow(c.x1, 3, c.x2, 3, 0, 7);
    const int width = c.x2 - c.x1 + 1;
    const std::string text = Letters(c.length);

    w.PutText(c.col, 1, text);

    // A new window's content is all blanks, so whatever PutText does not reach must still be a
    // space.
    std::string want(static_cast<size_t>(width), ' ');
    for (size_t i = 0; i < c.written; ++i) want[c.col - 1 + i] = text[i];
    EXPECT_EQ(ContentText(w, 1, width), want);
    EXPECT_SCREEN_EQ(screen, Screen());
  }
}

TEST_F(WindowsTest, ShowTextWritesTheScreenCutAtTheTextWindowAndNoBuffer) {
  FillScreen(Cell{'.', 7});
  w.OpenWindow(10, 5, 19, 7, 1, 14);
  const auto content = w.current()->content;
  auto want = Screen();

  w.ShowText(5, 1, "0123456789");

  // Column 5 of a window that starts at 10 is screen column 14, so six of the ten digits fit
  // before the edge at 19. The attribute is 1 * 16 + 14 = 30.
  for (int i = 0; i < 6; ++i) At(want, 14 + i, 5) = Cell{static_cast<uint8_t>('0' + i), 30};
  EXPECT_SCREEN_EQ(want, Screen());
  EXPECT_EQ(w.current()->content, content);
}

TEST_F(WindowsTest, ShowTextCutsLongTextAt79Characters) {
  w.OpenWindow(1, 1, 80, 25, 0, 7);
  w.ShowText(1, 2, Letters(100));
  // The window reaches column 80, so only the 79-character limit can keep the last cell blank. The
  // 79th letter has index 78 = 3 * 26 and is an 'a' again.
  EXPECT_EQ(m.Char(79, 2), Letters(79).back());
  EXPECT_EQ(m.Char(80, 2), ' ');
}

TEST_F(WindowsTest, PutShowTextWritesBufferAndScreenAlike) {
  FillScreen(Cell{'.', 7});
  w.OpenWindow(10, 5, 19, 7, 4, 14);
  // The literal is CP866, one byte per character, so substr counts characters. Columns 3 to 10
  // take 8 of the 12.
  const std::string text = "ОКНА и ЛИНИИ"_cp;  // 12 characters into 10 columns from 3

  w.PutShowText(3, 2, text);

  EXPECT_EQ(ContentText(w, 2, 10), "  " + text.substr(0, 8));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(ScreenCell(12 + i, 6),
              (Cell{static_cast<uint8_t>(text[static_cast<size_t>(i)]), 78}));
  EXPECT_EQ(m.Char(20, 6), '.');

  w.PutShowChar(1, 3, 0xDB);
  EXPECT_EQ(w.GetCell(1, 3), (Cell{0xDB, 78}));
  EXPECT_EQ(ScreenCell(10, 7), (Cell{0xDB, 78}));
  // ShowChar bypasses the buffer: the screen has the 'z' while the content keeps its blank, so a
  // repaint from the buffer would wipe the letter out.
  w.ShowChar(2, 3, 'z');
  EXPECT_EQ(ScreenCell(11, 7), (Cell{'z', 78}));
  EXPECT_EQ(w.GetCell(2, 3), (Cell{' ', 78}));
}

TEST_F(WindowsTest, ClearWindowUsesTheCurrentAttributeAndLeavesTheScreen) {
  FillScreenPattern();
  w.OpenWindow(5, 5, 12, 9, 1, 15);
  w.PutText(1, 1, "text");
  const auto screen = Screen();
  // The window was opened with attribute 31. Changing the ink alone makes the current one 1 * 16 +
  // 14 = 30, which tells the current attribute from the window's own.
  w.SetInk(14);

  w.ClearWindow();

  for (const Cell& cell : w.current()->content) EXPECT_EQ(cell, (Cell{32, 30}));
  EXPECT_SCREEN_EQ(screen, Screen());
}

TEST_F(WindowsTest, ShowThenHideLeavesTheScreenAsItWas) {
  FillScreenPattern();
  const auto before = Screen();
  w.OpenWindow(20, 8, 29, 12, 2, 15);
  w.PutText(1, 1, "shown");
  // An attribute other than the window's 47 shows that ShowWindow paints each cell in its stored
  // colours.
  w.PutCell(10, 5, '#', 0x4F);
  m.crt().Window(1, 1, 80, 25);
  w.SetInk(3);

  w.ShowWindow();

  auto want = before;
  // The window's cell (1, 1) lies at screen (20, 8), hence the offsets 19 and 7. Everything
  // outside the rectangle must stay as it was.
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 10; ++col)
      At(want, 19 + col, 7 + row) = w.GetCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
  EXPECT_SCREEN_EQ(want, Screen());
  EXPECT_EQ(m.Text(20, 8, 5), "shown");
  EXPECT_EQ(ScreenCell(29, 12), (Cell{'#', 0x4F}));
  // The window is re-selected afterwards.
  EXPECT_EQ(TextWindow(), (Rect{20, 8, 29, 12}));
  // The window's own colours are back, 2 * 16 + 15 = 47; the ink 3 set before the call is lost.
  EXPECT_EQ(w.attr(), 47);

  w.HideWindow();
  EXPECT_SCREEN_EQ(before, Screen());
  w.HideWindow();  // any order, any number of times
  EXPECT_SCREEN_EQ(before, Screen());
}

TEST_F(WindowsTest, RemoveWindowHidesThenCloses) {
  FillScreenPattern();
  const auto before = Screen();
  // This lower window is opened but not shown, so after the upper one is removed the screen must
  // be the bare pattern, while the text window becomes the lower one's.
  w.OpenWindow(1, 1, 30, 10, 1, 14);
  w.OpenWindow(20, 8, 29, 12, 2, 15);
  w.ShowWindow();
  w.RemoveWindow();
  EXPECT_SCREEN_EQ(before, Screen());
  EXPECT_EQ(w.windows_in_slot(1), 1u);
  EXPECT_EQ(TextWindow(), (Rect{1, 1, 30, 10}));
}

TEST_F(WindowsTest, RefreshWindowRepaintsCellByCellInEachCellsOwnColours) {
  FillScreen(Cell{'.', 7});
  w.OpenWindow(1, 1, 5, 2, 0, 7);
  w.SelectWindow(2);
  w.OpenWindow(30, 10, 32, 11, 1, 14);
  w.PutCell(1, 1, 'r', 0x4C);
  w.PutCell(3, 2, 'g', 0x2A);
  w.SelectWindow(1);

  // The counter runs on from earlier writes, so only the difference counts: 3 x 2 cells make 6
  // calls. A block copy of the window would look the same on the screen but fail here.
  const auto calls = m.video().write_calls();
  w.RefreshWindow(2);

  EXPECT_EQ(w.current_slot(), 2);
  EXPECT_EQ(m.video().write_calls() - calls, 6u);  // one positioned write per cell
  EXPECT_EQ(ScreenCell(30, 10), (Cell{'r', 0x4C}));
  EXPECT_EQ(ScreenCell(32, 11), (Cell{'g', 0x2A}));
  EXPECT_EQ(ScreenCell(31, 10), (Cell{' ', 30}));
  EXPECT_EQ(m.Char(1, 1), '.');  // slot 1's window was not painted

  FillScreen(Cell{'.', 7});
  // Slot 0 stands for the current slot, which the call above changed to 2. The dots on both sides
  // show that nothing outside columns 30 to 32 is painted.
  w.RefreshWindow(0);
  EXPECT_EQ(w.current_slot(), 2);
  EXPECT_EQ(ScreenCell(30, 10), (Cell{'r', 0x4C}));
  EXPECT_EQ(m.Char(29, 10), '.');
  EXPECT_EQ(m.Char(33, 10), '.');

  // A slot number beyond the tables is ignored.
  FillScreen(Cell{'.', 7});
  w.RefreshWindow(33);
  EXPECT_EQ(m.Char(30, 10), '.');
  EXPECT_EQ(w.current_slot(), 2);
}

struct MoveCase {
  const char* name;
  uint8_t x, y;
  bool accepted;
};

// The last column is x + 9 and the last row y + 4, so 71 and 21 are the largest accepted values.
// Column 250 would end at 259, which is 3 in 8 bits and would look valid, so the limit must not be
// checked on a wrapped sum.
TEST_F(WindowsTest, MoveWindowKeepsTheWindowWhollyOnTheScreen) {
  // A 10 x 5 window: 82 - width = 72, 27 - height = 22.
  const MoveCase cases[] = {
      {"right edge plus one", 72, 1, false},
      {"bottom edge plus one", 1, 22, false},
      {"column 0", 0, 1, false},
      {"row 0", 1, 0, false},
      {"far right, past 8 bits", 250, 1, false},
      {"far down, past 8 bits", 1, 250, false},
      {"against right and bottom", 71, 21, true},
      {"top left", 1, 1, true},
      // The new background must be read after the old place was put back.
      {"one cell right and down, over its old place", 31, 11, true},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    w.InitWindows();
    FillScreenPattern();
    const auto before = Screen();
    w.OpenWindow(30, 10, 39, 14, 1, 14);
    w.PutText(1, 1, "moving");
    w.ShowWindow();
    // A refused move must leave the record, the content and the screen untouched, so all three are
    // compared with their state just before the call.
    const auto shown = Screen();
    const auto content = w.current()->content;

    w.MoveWindow(c.x, c.y);

    const WindowRecord& win = *w.current();
    if (!c.accepted) {
      EXPECT_EQ((Rect{win.x1, win.y1, win.x2, win.y2}), (Rect{30, 10, 39, 14}));
      EXPECT_SCREEN_EQ(shown, Screen());
      EXPECT_EQ(win.content, content);
      continue;
    }
    EXPECT_EQ((Rect{win.x1, win.y1, win.x2, win.y2}), (Rect{c.x, c.y, c.x + 9, c.y + 4}));
    EXPECT_EQ(TextWindow(), (Rect{c.x, c.y, c.x + 9, c.y + 4}));
    auto want = before;
    for (int row = 1; row <= 5; ++row) {
      for (int col = 1; col <= 10; ++col) {
        const auto cr = static_cast<uint8_t>(col), rr = static_cast<uint8_t>(row);
        // In the overlapping case the old place covers columns 30 to 39 and the new one 31 to 40.
        // A background read too early would hold the window's own cells there, and a later
        // HideWindow would paint them back.
        EXPECT_EQ(w.GetBackCell(cr, rr), PatternCell(c.x + col - 1, c.y + row - 1));
        At(want, c.x + col - 1, c.y + row - 1) = w.GetCell(cr, rr);
      }
    }
    EXPECT_SCREEN_EQ(want, Screen());
    EXPECT_EQ(m.Text(c.x, c.y, 6), "moving");
  }
}

// With width 80 the first refused column is 82 - 80 = 2. The refusal covers the whole move: the
// valid row 10 is not taken over either.
TEST_F(WindowsTest, AWholeWidthWindowMovesOnlyToColumnOne) {
  w.OpenWindow(1, 3, 80, 5, 1, 14);
  w.MoveWindow(2, 10);
  EXPECT_EQ(w.current()->y1, 3);
  w.MoveWindow(1, 10);
  EXPECT_EQ(w.current()->y1, 10);
  EXPECT_EQ(w.current()->x2, 80);
}

// The shadow lies inside the window, on its last row and last column. It takes characters from the
// background buffer, so the two halves of the screen reveal which place that background was read
// from.
TEST_F(WindowsTest, ShadowShowsTheBackgroundRecolouredAndFollowsAMove) {
  // Left half 'A' in attribute 30, right half 'B' in attribute 0x47.
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col)
      SetScreenCell(col, row, col <= 40 ? Cell{'A', 30} : Cell{'B', 0x47});
  w.OpenWindow(5, 5, 14, 9, 2, 14);  // 10 x 5
  // Both texts sit in cells that the shadow takes, so they must vanish from the content.
  w.PutText(1, 5, "xxxxxxxxxx");
  w.PutText(10, 1, "y");

  w.ApplyShadow(4, 14);
  w.ApplyShadow(0, 15);  // the second colours replace the first

  const WindowRecord& win = *w.current();
  EXPECT_TRUE(win.shadow);
  EXPECT_EQ(win.shadow_paper, 0);
  EXPECT_EQ(win.shadow_ink, 15);
  EXPECT_EQ(win.shadow_attr, 15);
  // The first cell of the shadow's row, (1, 5), and of its column, (10, 1), keep the background's
  // own colours, which makes the shadow look offset. The others get the shadow attribute 0 * 16 +
  // 15 = 15.
  auto expect_shadow = [&](uint8_t ch, uint8_t under) {
    EXPECT_EQ(w.GetCell(1, 5), (Cell{ch, under}));
    for (uint8_t col = 2; col <= 10; ++col)
      EXPECT_EQ(w.GetCell(col, 5), (Cell{ch, 15})) << int{col};
    EXPECT_EQ(w.GetCell(10, 1), (Cell{ch, under}));
    for (uint8_t row = 2; row <= 5; ++row)
      EXPECT_EQ(w.GetCell(10, row), (Cell{ch, 15})) << int{row};
    EXPECT_EQ(w.GetCell(9, 4), (Cell{' ', 46}));  // the rest keeps the window's image
  };
  expect_shadow('A', 30);

  // The shadow has to be rebuilt from the newly captured background; carrying the old content
  // along would bring the 'A' cells to the right half.
  w.MoveWindow(50, 12);
  expect_shadow('B', 0x47);
  // Screen row 16 is the window's row 5: column 50 is its unshaded first cell and column 55 a
  // recoloured one. Screen (59, 13) is the window's (10, 2), also recoloured.
  EXPECT_EQ(ScreenCell(50, 16), (Cell{'B', 0x47}));
  EXPECT_EQ(ScreenCell(55, 16), (Cell{'B', 15}));
  EXPECT_EQ(ScreenCell(59, 13), (Cell{'B', 15}));
  EXPECT_EQ(ScreenCell(5, 9), (Cell{'A', 30}));  // the old place shows its background
}

// MoveWindow may overwrite the last row and column only when the shadow flag is set. The window
// was not shown before, so the text on the screen also proves that a move paints the window.
TEST_F(WindowsTest, MovingAWindowWithoutShadowKeepsItsLastRowAndColumn) {
  FillScreen(Cell{'A', 30});
  w.OpenWindow(5, 5, 14, 9, 1, 14);
  w.PutText(1, 5, "bottom");
  w.MoveWindow(20, 10);
  EXPECT_EQ(ContentText(w, 5, 6), "bottom");
  EXPECT_EQ(m.Text(20, 14, 6), "bottom");
}

TEST_F(WindowsTest, EmptySlotLeavesBuffersAloneButShowStillWritesTheScreen) {
  FillScreenPattern();
  w.OpenWindow(10, 5, 19, 7, 1, 14);
  w.SelectWindow(2);  // empty; the text window stays (10, 5)-(19, 7)
  const auto screen = Screen();
  const auto calls = m.video().write_calls();

  w.PutCell(1, 1, 'X', 7);
  w.PutBackCell(1, 1, 'X', 7);
  w.PutChar(1, 1, 'X');
  w.PutText(1, 1, "XXX");
  w.ClearWindow();
  w.CaptureBackground();
  w.ApplyShadow(0, 15);
  w.ShowWindow();
  w.HideWindow();
  w.MoveWindow(1, 1);
  w.RefreshWindow(0);
  w.RemoveWindow();
  EXPECT_EQ(w.GetCell(1, 1), Cell{});
  EXPECT_EQ(w.GetBackCell(1, 1), Cell{});
  EXPECT_SCREEN_EQ(screen, Screen());
  // Equal screens alone would not prove this, since writing the same cells again leaves no trace;
  // the call counter shows that no write happened at all.
  EXPECT_EQ(m.video().write_calls(), calls);
  EXPECT_EQ(w.snapshot_depth(), 0u);

  // The Show calls need only the text window and the current colours, which are still those of
  // slot 1, so (1, 1) lands on screen cell (10, 5). The Put half of PutShowChar and PutShowText
  // has no buffer to write to.
  w.ShowChar(1, 1, 'c');
  w.ShowText(1, 2, "st");
  w.PutShowChar(2, 1, 'p');
  w.PutShowText(1, 3, "pst");
  EXPECT_EQ(m.Text(10, 5, 2), "cp");
  EXPECT_EQ(m.Text(10, 6, 2), "st");
  EXPECT_EQ(m.Text(10, 7, 3), "pst");

  // Slot 1's window was never touched.
  w.SelectWindow(1);
  // Attribute 30 and blanks throughout mean that none of the calls above fell through to the
  // window in the other slot.
  for (const Cell& cell : w.current()->content) EXPECT_EQ(cell, (Cell{' ', 30}));
  EXPECT_FALSE(w.current()->shadow);
}

}  // namespace
}  // namespace vp

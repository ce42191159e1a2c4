// Cells, frames in every style, erasing a frame, and the see-through shadow.
#include <string>
#include <vector>

#include <vendaris/platform/cp866.h>
#include "drawing_fixture.h"

namespace vp {
namespace {

using testing_support::DrawingTest;

// A 20 x 10 window at screen (11, 6) over a patterned screen.
class FrameTest : public DrawingTest {
 protected:
  // The pattern must be on the screen before the window opens, because the background tests expect
  // it back from under the window. Columns 11 to 30 and rows 6 to 15 make the window 20 x 10. It
  // is not shown here, so the screen keeps the pattern until a test draws.
  void SetUp() override {
    FillScreenPattern();
    w.OpenWindow(11, 6, 30, 15, 1, 14);
  }
  static constexpr int kX = 11, kY = 6;  // screen position of window cell (1, 1)
  // Paper times 16 plus ink: 1 * 16 + 14 = 30, the attribute of the window's blank cells.
  static constexpr uint8_t kAttr = 1 * 16 + 14;

  // Window row `row`, columns 1..n of the content buffer, as UTF-8.
  std::string ContentRow(int row, int n) {
    // The codes are gathered first and converted together. The result can be longer than n bytes,
    // since a box-drawing glyph takes three bytes in UTF-8.
    std::string s;
    for (int col = 1; col <= n; ++col) s += static_cast<char>(Content(col, row).ch);
    return Cp866ToUtf8(s);
  }
  std::string ScreenRow(int row, int n) { return pc.Text(kX, kY + row - 1, n); }
};

// One call of DrawFrame and the picture it must leave. The list of rows may stop early: the test
// expects blanks in every window row after the last one listed.
struct FrameCase {
  const char* name;
  // The corners may be given in the wrong order. With 8, 1, 5, 4 the expected rows have no top or
  // bottom line, only the two sides with their corners turned outwards.
  uint8_t x1, y1, x2, y2;
  FrameStyle style;
  std::vector<std::string> rows;  // window rows 1.., columns 1..10, as UTF-8
};
// GoogleTest finds this overload by the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Style 242's corners are written as codes 242..245; code page 866 shows them as Є є Ї ї.
const std::vector<FrameCase> kFrameCases = {
    {"single", 1, 1, 4, 3, 196, {"┌──┐      ", "│  │      ", "└──┘      "}},
    {"double", 1, 1, 4, 3, 205, {"╔══╗      ", "║  ║      ", "╚══╝      "}},
    {"block", 1, 1, 4, 3, 219, {"█▀▀█      ", "█  █      ", "█▄▄█      "}},
    {"coded_corners", 1, 1, 4, 3, 242, {"Є──є      ", "│  │      ", "ї──Ї      "}},
    {"other_char_no_corners", 2, 1, 5, 3, 'x', {" xxxx     ", " x  x     ", " xxxx     "}},
    {"one_row", 2, 3, 9, 3, 196, {"          ", "          ", " └──────┘ "}},
    {"one_row_double", 2, 1, 9, 1, 205, {" ╚══════╝ "}},
    {"one_column", 4, 1, 4, 4, 196, {"   ┐      ", "   │      ", "   │      ", "   └      "}},
    {"one_cell", 5, 2, 5, 2, 196, {"          ", "    └     "}},
    {"one_cell_block", 5, 1, 5, 1, 219, {"    █     "}},
    {"columns_inverted", 8, 1, 5, 4, 196, {"    ┐  ┌  ", "    │  │  ", "    │  │  ", "    ┘  └  "}},
    {"rows_inverted", 2, 3, 6, 1, 196, {" └───┘    ", "          ", " ┌───┐    "}},
    {"both_inverted", 6, 3, 2, 1, 196, {" ┘   └    ", "          ", " ┐   ┌    "}},
    {"columns_inverted_no_corners", 8, 1, 5, 3, 'x', {"    x  x  ", "    x  x  ", "    x  x  "}},
};

class FrameShapes : public FrameTest, public ::testing::WithParamInterface<FrameCase> {};

// The buffer is checked against the drawn rows, then the screen against the buffer, so the screen
// check covers the attributes too.
TEST_P(FrameShapes, BufferAndScreenShowTheFrame) {
  const FrameCase& c = GetParam();
  DrawFrame(w, c.x1, c.y1, c.x2, c.y2, 2, c.style);
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    EXPECT_EQ(ContentRow(row, 10), c.rows[i]) << "content row " << row;
    // Blanks of the untouched window cells are not on the screen: the window
    // was never shown, so compare only the frame's own cells there.
    const std::string screen = ScreenRow(row, 10);
    for (int col = 1; col <= 10; ++col) {
      // The screen still holds pattern letters where the buffer has a blank, so comparing those
      // cells would fail for a correct frame.
      if (Content(col, row).ch == 32) continue;
      EXPECT_EQ(Screen(kX + col - 1, kY + row - 1), Content(col, row))
          << "screen cell " << col << "," << row << " of " << screen;
    }
  }
  // Rows below the case's rows are untouched.
  for (int row = static_cast<int>(c.rows.size()) + 1; row <= 10; ++row)
    EXPECT_EQ(ContentRow(row, 20), std::string(20, ' ')) << "row " << row;
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Styles, FrameShapes, ::testing::ValuesIn(kFrameCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Mode 0 reaches the screen only, 1 the buffer only, 2 both, and 7 stands for a value outside
// these, which must draw nothing.
TEST_F(FrameTest, OutputModeChoosesBufferScreenBothOrNothing) {
  struct ModeCase {
    OutputMode mode;
    bool buffer, screen;
  };
  for (const ModeCase& m : {ModeCase{0, false, true}, ModeCase{1, true, false},
                            ModeCase{2, true, true}, ModeCase{7, false, false}}) {
    // Buffer and screen are reset for every mode, as a frame left by the previous one would look
    // like output of this one. The snapshot comes last so that it holds the fresh pattern.
    w.ClearWindow();
    FillScreenPattern();
    const auto screen_before = ScreenBytes();
    DrawFrame(w, 1, 1, 10, 5, m.mode, 196);
    const Cell corner{218, kAttr}, side{196, kAttr};
    // Comparing the match with the flag checks both ways: the corner must be there when the mode
    // writes the buffer and must be missing when it does not.
    EXPECT_EQ(Content(1, 1) == corner, m.buffer) << "mode " << int{m.mode};
    EXPECT_EQ(Content(5, 1) == side, m.buffer) << "mode " << int{m.mode};
    EXPECT_EQ(Content(5, 3), (Cell{32, kAttr})) << "inside, mode " << int{m.mode};
    EXPECT_EQ(Screen(kX, kY) == corner, m.screen) << "mode " << int{m.mode};
    EXPECT_EQ(Screen(kX + 4, kY) == side, m.screen) << "mode " << int{m.mode};
    if (!m.screen) {
      EXPECT_EQ(ScreenBytes(), screen_before) << "mode " << int{m.mode};
    }
  }
}

// Style 32 draws the frame out of blanks, so only the attribute tells its cells from the inside: 7
// * 16 + 4 = 116 on the frame against 30 within.
TEST_F(FrameTest, FrameTakesTheCurrentAttribute) {
  w.SetInk(4);
  w.SetPaper(7);
  DrawFrame(w, 1, 1, 4, 3, 1, 32);
  EXPECT_EQ(Content(1, 1), (Cell{32, 7 * 16 + 4}));
  EXPECT_EQ(Content(4, 2), (Cell{32, 7 * 16 + 4}));
  EXPECT_EQ(Content(2, 2), (Cell{32, kAttr})) << "the inside keeps the window's blanks";
}

TEST_F(FrameTest, EraseFromContentPutsBackTheImageInItsOwnColours) {
  FillContentPattern();
  // Mode 0 puts the frame on the screen only, so the buffer keeps its pattern for the erase to
  // restore. The check for 201, the double top-left corner, proves that there is a frame to erase.
  DrawFrame(w, 2, 2, 12, 6, 0, 205);
  ASSERT_EQ(pc.Char(kX + 1, kY + 1), 201);
  const auto content_before = w.current()->content;
  // The current attribute becomes 1 * 16 + 3 = 19, while the buffer's cells have 48 to 52. An
  // erase that used the current colours would therefore show.
  w.SetInk(3);
  const uint8_t attr_before = w.attr();
  // Window cell (6, 4) lies inside the frame. The screen has a lower-case letter there and the
  // buffer never does, so an erase that redrew the whole window would be caught.
  const Cell inside_before = Screen(kX + 5, kY + 3);

  DrawFrame(w, 2, 2, 12, 6, 7, 0);  // the erase ignores the mode

  for (int col = 2; col <= 12; ++col) {
    EXPECT_EQ(Screen(kX + col - 1, kY + 1), Content(col, 2)) << "top " << col;
    EXPECT_EQ(Screen(kX + col - 1, kY + 5), Content(col, 6)) << "bottom " << col;
  }
  for (int row = 2; row <= 6; ++row) {
    EXPECT_EQ(Screen(kX + 1, kY + row - 1), Content(2, row)) << "left " << row;
    EXPECT_EQ(Screen(kX + 11, kY + row - 1), Content(12, row)) << "right " << row;
  }
  EXPECT_EQ(Screen(kX + 5, kY + 3), inside_before);
  EXPECT_EQ(w.attr(), attr_before);
  EXPECT_EQ(w.ink(), 3);
  EXPECT_EQ(w.current()->content, content_before);
}

TEST_F(FrameTest, EraseFromBackgroundPutsBackWhatLayUnderTheWindow) {
  const auto screen_before = ScreenBytes();
  DrawFrame(w, 1, 1, 20, 10, 2, 196);
  const auto content_with_frame = w.current()->content;
  // The buffer now holds the frame as well, so an erase that read it would draw the frame again.
  // Only the saved background can bring the old screen back.
  w.frames_from_background = true;
  DrawFrame(w, 1, 1, 20, 10, 2, 0);
  EXPECT_EQ(ScreenBytes(), screen_before);
  EXPECT_EQ(w.current()->content, content_with_frame) << "the erase writes no buffer";
  EXPECT_TRUE(w.frames_from_background) << "DrawFrame leaves the flag alone";
}

TEST_F(FrameTest, EraseStaysInsideTheWindow) {
  FillContentPattern();
  const auto screen_before = ScreenBytes();
  // The right side at column 25 and the bottom at row 14 lie wholly outside the window; the top
  // and left sides start inside and run past its edge.
  DrawFrame(w, 1, 1, 25, 14, 0, 0);  // sides partly outside the 20 x 10 window
  int changed_outside = 0;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const bool inside = col >= kX && col < kX + 20 && row >= kY && row < kY + 10;
      // Two bytes a cell and 80 cells a row: screen cell (11, 6) starts at byte (5 * 80 + 10) * 2
      // = 820.
      const size_t i = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
      if (!inside &&
          (pc.Char(col, row) != screen_before[i] || pc.Attr(col, row) != screen_before[i + 1]))
        ++changed_outside;
    }
  EXPECT_EQ(changed_outside, 0);
  // Without this check an erase that did nothing at all would pass.
  EXPECT_EQ(Screen(kX, kY), Content(1, 1)) << "the top row inside the window is put back";
}

// The plain fixture opens no window, so the erase has neither a buffer nor a background to read
// from.
TEST_F(DrawingTest, EraseWithoutAWindowDoesNothing) {
  FillScreenPattern();
  const auto before = ScreenBytes();
  DrawFrame(w, 1, 1, 10, 5, 0, 0);
  EXPECT_EQ(ScreenBytes(), before);
}

// Shadow over a screen full of A in attribute 30.
class ShadowTest : public DrawingTest {
 protected:
  // The window's own attribute is 2 * 16 + 7 = 39, so a background cell with 30 cannot be mistaken
  // for one of the window's.
  void SetUp() override {
    FillScreen('A', 30);
    w.OpenWindow(11, 6, 30, 15, 2, 7);
  }
};

// The shadow starts at the second cell of the last row and of the last column. Cells (1, 10) and
// (20, 1) show the background in its own colours, which makes the shadow look shifted.
TEST_F(ShadowTest, LastRowAndColumnShowTheBackgroundRecoloured) {
  w.PutText(1, 10, "bottom text");
  DrawFrame(w, 1, 1, 20, 10, 1, 205);  // the frame's right and bottom sides are replaced
  const auto screen_before = ScreenBytes();
  SetShadow(w, 0, 15);

  const WindowRecord& win = *w.current();
  EXPECT_TRUE(win.shadow);
  EXPECT_EQ(win.shadow_paper, 0);
  EXPECT_EQ(win.shadow_ink, 15);
  EXPECT_EQ(win.shadow_attr, 15);
  EXPECT_EQ(Content(1, 10), (Cell{'A', 30}));
  EXPECT_EQ(Content(20, 1), (Cell{'A', 30}));
  for (int col = 2; col <= 20; ++col) EXPECT_EQ(Content(col, 10), (Cell{'A', 15})) << col;
  for (int row = 2; row <= 10; ++row) EXPECT_EQ(Content(20, row), (Cell{'A', 15})) << row;
  EXPECT_EQ(Content(1, 1).ch, 201) << "the rest of the image stays";
  EXPECT_EQ(Content(19, 9).ch, 32);
  EXPECT_EQ(ScreenBytes(), screen_before) << "the shadow reaches the screen only when shown";

  // Window cells (1, 10), (2, 10) and (20, 2) appear at screen (11, 15), (12, 15) and (30, 7).
  w.ShowWindow();
  EXPECT_EQ(Screen(11, 15), (Cell{'A', 30}));
  EXPECT_EQ(Screen(12, 15), (Cell{'A', 15}));
  EXPECT_EQ(Screen(30, 7), (Cell{'A', 15}));
}

// The new colours give 5 * 16 + 15 = 95. Cell (1, 10) must still be 30, so the second call may not
// leave any of the first one's colours or spread the shadow to the first cell.
TEST_F(ShadowTest, SecondCallReplacesTheFirst) {
  SetShadow(w, 4, 14);
  SetShadow(w, 5, 15);
  const WindowRecord& win = *w.current();
  EXPECT_EQ(win.shadow_paper, 5);
  EXPECT_EQ(win.shadow_ink, 15);
  EXPECT_EQ(win.shadow_attr, 5 * 16 + 15);
  for (int col = 2; col <= 20; ++col) EXPECT_EQ(Content(col, 10), (Cell{'A', 95})) << col;
  for (int row = 2; row <= 10; ++row) EXPECT_EQ(Content(20, row), (Cell{'A', 95})) << row;
  EXPECT_EQ(Content(1, 10), (Cell{'A', 30}));
}

// The last row is recoloured first, then the last column: in a window one
// column wide or one row high the cell that both passes write keeps the
// colours of the column pass.
TEST_F(ShadowTest, RowPassComesBeforeTheColumnPass) {
  struct Case {
    const char* name;
    uint8_t x2, y2;
    std::vector<Cell> cells;  // window cells (1, 1), (2, 1) ... or (1, 1), (1, 2) ...
    bool column;
  };
  const Cell under{'A', 30}, shadow{'A', 15};
  // In the 1 x 5 window the row pass leaves cell (1, 5) in background colours and the column pass
  // then shades it. In the 5 x 1 window the row pass shades cell (5, 1), and the column pass
  // restores it as the column's first cell. Swapping the passes would fail both.
  const Case cases[] = {
      {"one column", 40, 14, {under, shadow, shadow, shadow, shadow}, true},
      {"one row", 44, 10, {under, shadow, shadow, shadow, under}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.OpenWindow(40, 10, c.x2, c.y2, 2, 7);
    SetShadow(w, 0, 15);
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      EXPECT_EQ(c.column ? Content(1, k) : Content(k, 1), c.cells[i]) << "cell " << k;
    }
    w.CloseWindow();
  }
}

TEST_F(DrawingTest, MovedShadowShowsTheNewBackground) {
  FillScreenPattern();
  // Taken before the window opens, so it also holds what lies under the place the window moves to.
  const auto pattern = ScreenBytes();
  w.OpenWindow(11, 6, 30, 15, 2, 7);
  SetShadow(w, 0, 15);
  w.ShowWindow();
  w.MoveWindow(41, 11);
  // Window cell (20, 5) now lies on screen (60, 15); its shadow shows the
  // character that was there, in the shadow colours.
  const size_t i = static_cast<size_t>(((15 - 1) * 80 + 60 - 1) * 2);
  EXPECT_EQ(Screen(60, 15), (Cell{pattern[i], 15}));
  // Screen (41, 20) is window cell (1, 10) after the move, the unshaded start of the last row. Its
  // cell number 1560 gives the letter a with attribute 22, which must appear unchanged.
  const size_t j = static_cast<size_t>(((20 - 1) * 80 + 41 - 1) * 2);
  EXPECT_EQ(Screen(41, 20), (Cell{pattern[j], pattern[j + 1]}));
}

}  // namespace
}  // namespace vp

// The screen unit on the headless machine: text window, cursor, text output
// into the video memory, and the key read.
#include <vendaris/platform/screen_unit.h>

#include <gtest/gtest.h>

#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/cp866.h>

namespace vp::platform {
namespace {

class ScreenUnitTest : public ::testing::Test {
 protected:
  // Fills the whole screen with '.' in attribute 0x70, so that any cell the
  // unit touches outside its window shows.
  void Paint() {
    uint8_t* mem = m.video().Active();
    for (int i = 0; i < kScreenBytes; i += 2) {
      mem[i] = '.';
      mem[i + 1] = 0x70;
    }
  }
  HeadlessMachine m;
  ScreenUnit& crt = m.crt();
};

TEST_F(ScreenUnitTest, WindowMovesTheCursorToItsTopLeftAndIgnoresBadCorners) {
  crt.Window(10, 5, 20, 8);
  EXPECT_EQ(crt.Edges().left, 9);
  EXPECT_EQ(crt.Edges().top, 4);
  EXPECT_EQ(crt.Edges().right, 19);
  EXPECT_EQ(crt.Edges().bottom, 7);
  EXPECT_EQ(m.CursorCol(), 10);
  EXPECT_EQ(m.CursorRow(), 5);

  struct Corners {
    uint8_t x1, y1, x2, y2;
  };
  for (const Corners c : {Corners{0, 1, 10, 10}, Corners{1, 0, 10, 10}, Corners{11, 1, 10, 10},
                          Corners{1, 11, 10, 10}, Corners{1, 1, 81, 25}, Corners{1, 1, 80, 26}}) {
    crt.GotoXY(2, 2);
    crt.Window(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(crt.Edges().left, 9) << int{c.x1} << "," << int{c.y1};
    EXPECT_EQ(crt.Edges().bottom, 7);
    EXPECT_EQ(m.CursorCol(), 11) << "an ignored window leaves the cursor";
  }
  crt.Window(1, 1, 80, 25);
  EXPECT_EQ(crt.Edges().right, 79);
  EXPECT_EQ(crt.Edges().bottom, 24);
}

TEST_F(ScreenUnitTest, GotoXYAndWhereXYAreRelativeToTheWindow) {
  crt.Window(10, 5, 20, 8);
  crt.GotoXY(3, 2);
  EXPECT_EQ(m.CursorCol(), 12);
  EXPECT_EQ(m.CursorRow(), 6);
  EXPECT_EQ(crt.WhereX(), 3);
  EXPECT_EQ(crt.WhereY(), 2);
  crt.GotoXY(11, 4);  // the bottom-right cell
  EXPECT_EQ(crt.WhereX(), 11);
  EXPECT_EQ(crt.WhereY(), 4);
  for (auto [col, row] : {std::pair<uint8_t, uint8_t>{0, 1}, {1, 0}, {12, 1}, {1, 5}}) {
    crt.GotoXY(col, row);
    EXPECT_EQ(crt.WhereX(), 11);
    EXPECT_EQ(crt.WhereY(), 4);
  }
  // Read back from the BIOS cursor: one parked below the screen is below the window.
  m.video().SetCursorPosition(0, 25, 0);
  EXPECT_FALSE(m.CursorVisible());
  EXPECT_EQ(crt.WhereY(), 22);
  EXPECT_EQ(crt.WhereX(), static_cast<uint8_t>(-8));
}

TEST_F(ScreenUnitTest, WriteWrapsAtTheRightEdgeAndScrollsTheWindowOnly) {
  Paint();
  crt.TextColour(14);
  crt.TextBackground(1);
  crt.Window(10, 5, 14, 7);  // 5 x 3
  crt.Write("ABCDEFGHIJKLMNOPQ");
  // Rows ABCDE FGHIJ KLMNO, then PQ scrolls the window up by one row.
  EXPECT_EQ(m.Text(9, 4, 7), ".......");
  EXPECT_EQ(m.Text(9, 5, 7), ".FGHIJ.");
  EXPECT_EQ(m.Text(9, 6, 7), ".KLMNO.");
  EXPECT_EQ(m.Text(9, 7, 7), ".PQ   .");
  EXPECT_EQ(m.Text(9, 8, 7), ".......");
  EXPECT_EQ(m.Attr(10, 7), 0x1E);
  EXPECT_EQ(m.Attr(14, 7), 0x1E) << "the new row is blank in the unit's attribute";
  EXPECT_EQ(m.Attr(9, 7), 0x70);
  EXPECT_EQ(crt.WhereX(), 3);
  EXPECT_EQ(crt.WhereY(), 3);
  // Filling the last cell of the window scrolls at once.
  crt.Write("RST");
  EXPECT_EQ(m.Text(10, 6, 5), "PQRST");
  EXPECT_EQ(m.Text(10, 7, 5), "     ");
  EXPECT_EQ(crt.WhereX(), 1);
  EXPECT_EQ(crt.WhereY(), 3);
}

TEST_F(ScreenUnitTest, ControlCharactersMoveTheCursorAndTheBellRings) {
  Paint();
  crt.Window(10, 5, 19, 7);
  crt.Write("abc\rX");
  EXPECT_EQ(m.Text(10, 5, 4), "Xbc.");
  crt.Write("\nY");  // down a line, same column
  EXPECT_EQ(m.Text(10, 6, 3), ".Y.");
  crt.Write("\b\b\b\bZ");  // never past the left edge
  EXPECT_EQ(m.Text(10, 6, 3), "ZY.");
  const unsigned long writes = m.video().write_calls();
  crt.WriteChar(7);
  EXPECT_EQ(m.bells(), 1u);
  EXPECT_EQ(m.video().write_calls(), writes) << "a bell shows nothing";
  EXPECT_EQ(crt.WhereX(), 2);
  crt.Write("\a!");
  EXPECT_EQ(m.bells(), 2u);
  EXPECT_EQ(m.Text(11, 6, 1), "!");
  EXPECT_EQ(m.video().write_calls(), writes + 1);
  // A line feed on the bottom row scrolls.
  crt.GotoXY(1, 3);
  crt.Write("last");
  crt.WriteLn();
  EXPECT_EQ(m.Text(10, 6, 4), "last");
  EXPECT_EQ(crt.WhereX(), 1);
  EXPECT_EQ(crt.WhereY(), 3);
}

TEST_F(ScreenUnitTest, NumbersAreWrittenInDecimal) {
  crt.Window(1, 1, 80, 25);
  crt.WriteNumber(0);
  crt.Write(" ");
  crt.WriteNumber(-1234567890123);
  crt.Write(" ");
  crt.WriteNumber(65);
  EXPECT_EQ(m.Text(1, 1, 20), "0 -1234567890123 65 ");
}

TEST_F(ScreenUnitTest, ClrScrClearsTheWindowInTheUnitsAttribute) {
  Paint();
  crt.TextBackground(4);
  crt.TextColour(15);
  crt.Window(3, 3, 5, 4);
  crt.GotoXY(2, 2);
  crt.ClrScr();
  EXPECT_EQ(m.Text(2, 3, 5), ".   .");
  EXPECT_EQ(m.Text(2, 4, 5), ".   .");
  EXPECT_EQ(m.Text(2, 5, 5), ".....");
  EXPECT_EQ(m.Attr(3, 3), 0x4F);
  EXPECT_EQ(m.Attr(2, 3), 0x70);
  EXPECT_EQ(m.CursorCol(), 3);
  EXPECT_EQ(m.CursorRow(), 3);
}

TEST_F(ScreenUnitTest, TextColourAndBackgroundSetTheirPartsOfTheAttribute) {
  EXPECT_EQ(crt.TextAttr(), 0x07);
  crt.TextColour(14);
  crt.TextBackground(1);
  EXPECT_EQ(crt.TextAttr(), 0x1E);
  crt.TextColour(20);  // above 15: blinking colour 4
  EXPECT_EQ(crt.TextAttr(), 0x94);
  crt.TextBackground(9);  // only eight papers
  EXPECT_EQ(crt.TextAttr(), 0x94);
  crt.TextColour(2);
  EXPECT_EQ(crt.TextAttr(), 0x12);
}

TEST_F(ScreenUnitTest, TranscriptKeepsWhatWasShownWithLineEnds) {
  using namespace vp::literals;
  crt.Window(1, 1, 10, 3);
  crt.WriteLn();
  crt.Write("Ошибка"_cp);
  crt.WriteChar(7);
  crt.Write(" #");
  crt.WriteNumber(2);
  crt.Write("\r\n\nab\rc\b");
  EXPECT_EQ(crt.transcript(), "\n" + std::string("Ошибка"_cp) + " #2\n\nabc");
}

TEST_F(ScreenUnitTest, SpecialKeyReadsAsZeroThenItsCode) {
  m.Special(72);
  m.Key('a');
  EXPECT_TRUE(crt.KeyPressed());
  EXPECT_EQ(crt.ReadKey(), 0);
  EXPECT_TRUE(crt.KeyPressed());
  EXPECT_EQ(m.keys_pending(), 1u) << "the code waits in the unit, not the keyboard";
  EXPECT_EQ(crt.ReadKey(), 72);
  EXPECT_EQ(crt.ReadKey(), 'a');
  EXPECT_FALSE(crt.KeyPressed());
  EXPECT_THROW(crt.ReadKey(), HeadlessStarved);
}

}  // namespace
}  // namespace vp::platform

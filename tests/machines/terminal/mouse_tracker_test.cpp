/*
 * Checks the path of mouse input from a curses event to a program that polls the mouse.
 * ReportsFromCurses splits an event into reports, Feed takes them one at a time with a time stamp,
 * and Read returns the position and the buttons held. Motion between reads adds up, while a fresh
 * click is kept so that its press and its release reach separate reads. Times are plain arguments,
 * so no test has to wait.
 */
#include <vendaris/machines/terminal/internal/mouse_tracker.h>

#include <gtest/gtest.h>

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {
namespace {

using Kind = MouseReport::Kind;

// MouseReport holds the button before the cell; here it comes last, so motion and wheel reports
// can leave it out.
MouseReport At(Kind kind, int col, int row, uint16_t button = 0) {
  return {kind, button, col, row};
}

class MouseTrackerTest : public testing::Test {
 protected:
  // Reset leaves the pointer at 320, 100, so the starting point that the expected values count
  // from must be set after it.
  void SetUp() override {
    t.Reset();
    t.SetPosition(319, 99);
  }
  MouseTracker t;
};

TEST_F(MouseTrackerTest, APressAndAReleaseThatArriveTogetherAreReadOneByOne) {
  t.Feed(At(Kind::kMotion, 10, 5), 0);
  t.Feed(At(Kind::kPress, 10, 5, 1), 0);
  t.Feed(At(Kind::kRelease, 10, 5, 1), 0);
  EXPECT_EQ(t.Read(0).buttons, 1);
  EXPECT_EQ(t.Read(0).buttons, 0);
  EXPECT_FALSE(t.has_unread(0));
  const MouseStatus s = t.Read(0);
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.x, 319);  // the first report only tells where the pointer is
  EXPECT_EQ(s.y, 99);
}

TEST_F(MouseTrackerTest, MotionMovesEightUnitsPerCellAndAddsUpBetweenReads) {
  t.Feed(At(Kind::kMotion, 40, 12), 0);
  // The first report made cell 40, 12 the base. By the third the pointer is 3 columns and 2 rows
  // away, which a single read returns as 24 and 16 units.
  t.Feed(At(Kind::kMotion, 41, 12), 0);
  t.Feed(At(Kind::kMotion, 43, 14), 0);
  MouseStatus s = t.Read(0);
  EXPECT_EQ(s.x, 319 + 3 * 8);
  EXPECT_EQ(s.y, 99 + 2 * 8);
  EXPECT_FALSE(t.has_unread(0));
  // Function 4 puts the pointer back; later motion counts from there.
  t.SetPosition(319, 99);
  // SetPosition moved the pointer but not the base cell, which is still 43, 14; column 40 is
  // therefore 3 cells to the left.
  t.Feed(At(Kind::kMotion, 40, 14), 0);
  s = t.Read(0);
  EXPECT_EQ(s.x, 319 - 3 * 8);
  EXPECT_EQ(s.y, 99);
}

TEST_F(MouseTrackerTest, HeldButtonsStayThroughMotionReports) {
  t.Feed(At(Kind::kPress, 5, 5, 2), 0);
  t.Feed(At(Kind::kMotion, 8, 5), 0);  // motion reports carry no button bits
  MouseStatus s = t.Read(0);
  EXPECT_EQ(s.buttons, 2);
  EXPECT_EQ(s.x, 319 + 24);
  // Buttons are bits: 1 joins the held 2 to make 3, and releasing 2 leaves 1.
  t.Feed(At(Kind::kPress, 8, 5, 1), 0);
  EXPECT_EQ(t.Read(0).buttons, 3);
  t.Feed(At(Kind::kRelease, 8, 5, 2), 0);
  EXPECT_EQ(t.Read(0).buttons, 1);
}

TEST_F(MouseTrackerTest, TheWheelMovesTwoRows) {
  t.Feed(At(Kind::kWheelUp, 20, 10), 0);
  EXPECT_EQ(t.Read(0).y, 99 - 16);
  t.Feed(At(Kind::kWheelDown, 20, 10), 0);
  // One step is two rows of 8 units. Up gave 99 - 16 = 83, and two steps down add 32, which makes
  // 115.
  t.Feed(At(Kind::kWheelDown, 20, 10), 0);
  EXPECT_EQ(t.Read(0).y, 99 + 16);
}

TEST_F(MouseTrackerTest, ThePointerStaysOnTheScreen) {
  t.Feed(At(Kind::kMotion, 200, 100), 0);
  t.Feed(At(Kind::kMotion, 0, 0), 0);
  MouseStatus s = t.Read(0);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  // The overshoot at the edge is not remembered. If it were, going 200 cells back would return the
  // pointer to 319 instead of taking it to the far edge.
  t.Feed(At(Kind::kMotion, 200, 100), 0);
  s = t.Read(0);
  EXPECT_EQ(s.x, MouseTracker::kMaxX);
  EXPECT_EQ(s.y, MouseTracker::kMaxY);
  t.SetPosition(1000, 1000);
  EXPECT_EQ(t.Read(0).x, MouseTracker::kMaxX);
}

TEST_F(MouseTrackerTest, AFloodOfClicksIsOneClickAndEndsInTheRightState) {
  for (int i = 0; i < 1000; ++i) {
    t.Feed(At(Kind::kPress, 1, 1, 1), i);
    t.Feed(At(Kind::kRelease, 1, 1, 1), i);
  }
  // This last press has no release yet, so one read must show it held, with none of the thousand
  // finished clicks left to read.
  t.Feed(At(Kind::kPress, 1, 1, 1), 1000);
  EXPECT_EQ(t.Read(1000).buttons, 1);
  EXPECT_FALSE(t.has_unread(1000));
  t.Feed(At(Kind::kRelease, 1, 1, 1), 1100);
  EXPECT_EQ(t.Read(1200).buttons, 0);
}

// Clicks made while nothing reads the mouse do not act later.
TEST_F(MouseTrackerTest, AClickThatNoReadSeesInTimeIsGone) {
  t.Feed(At(Kind::kMotion, 10, 5), 0);
  t.Feed(At(Kind::kPress, 10, 5, 1), 0);
  t.Feed(At(Kind::kRelease, 12, 5, 1), 0);
  EXPECT_TRUE(t.has_unread(machines::ClickRule::kLifeUs + 1));  // the pointer moved
  const MouseStatus s = t.Read(machines::ClickRule::kLifeUs + 1);
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.x, 319 + 16);  // the motion still counts
  EXPECT_FALSE(t.has_unread(machines::ClickRule::kLifeUs + 2));
}

TEST_F(MouseTrackerTest, ResetForgetsEverything) {
  t.Feed(At(Kind::kPress, 1, 1, 1), 0);
  t.Reset();
  EXPECT_FALSE(t.has_unread(0));
  const MouseStatus s = t.Read(0);
  EXPECT_EQ(s.buttons, 0);
  // This is the position Reset itself sets, not the fixture's 319, 99.
  EXPECT_EQ(s.x, 320);
  EXPECT_EQ(s.y, 100);
}

TEST(ReportsFromCurses, SplitsAnEventIntoReports) {
  // Spells the reports as letters in their order, with the button mask after a press or release,
  // and checks that each report carries the event's cell.
  auto kinds = [](uint32_t bstate) {
    std::string out;
    for (const MouseReport& r : ReportsFromCurses(bstate, 3, 4)) {
      EXPECT_EQ(r.col, 3);
      EXPECT_EQ(r.row, 4);
      switch (r.kind) {
        case Kind::kMotion:
          out += "m";
          break;
        case Kind::kPress:
          out += "p" + std::to_string(r.button);
          break;
        case Kind::kRelease:
          out += "r" + std::to_string(r.button);
          break;
        case Kind::kWheelUp:
          out += "u";
          break;
        case Kind::kWheelDown:
          out += "d";
          break;
      }
    }
    return out;
  };
  EXPECT_EQ(kinds(REPORT_MOUSE_POSITION), "m");
  // Motion comes first, so the pointer is already in place when the button changes.
  EXPECT_EQ(kinds(BUTTON1_PRESSED), "mp1");
  EXPECT_EQ(kinds(BUTTON1_RELEASED), "mr1");
  // The numbering changes here: curses button 3 becomes bit 2 and button 2 becomes bit 4. Buttons
  // 4 and 5 are the wheel and give no press.
  EXPECT_EQ(kinds(BUTTON3_PRESSED), "mp2");
  EXPECT_EQ(kinds(BUTTON2_RELEASED), "mr4");
  EXPECT_EQ(kinds(BUTTON1_CLICKED), "mp1r1");  // a click that ncurses merged
  EXPECT_EQ(kinds(BUTTON4_PRESSED), "mu");
  EXPECT_EQ(kinds(BUTTON5_PRESSED), "md");
}

}  // namespace
}  // namespace vp::platform::terminal

// Start-up defaults, the colour arithmetic, and opening, selecting and closing
// windows in their slots.
#include <memory>

#include "windows_fixture.h"

namespace vp {
namespace {

using testing_support::WindowsTest;

using Rect = std::array<int, 4>;

TEST_F(WindowsTest, StartsWithEmptySlotsWhiteOnBlackAndCursorHiding) {
  EXPECT_EQ(w.current_slot(), 1);
  for (int slot = 1; slot <= kSlotCount; ++slot)
    EXPECT_EQ(w.windows_in_slot(static_cast<uint8_t>(slot)), 0u) << slot;
  // An empty slot has no current window, so current() must be tested before it is dereferenced.
  EXPECT_EQ(w.current(), nullptr);
  EXPECT_EQ(w.attr(), 15);
  EXPECT_EQ(w.paper(), 0);
  EXPECT_EQ(w.ink(), 15);
  EXPECT_TRUE(w.cursor_hide);
  EXPECT_FALSE(w.frames_from_background);
  EXPECT_EQ(w.snapshot_depth(), 0u);
  EXPECT_TRUE(w.editor.insert_mode);
  EXPECT_FALSE(w.editor.replace_on_first_key);
  EXPECT_FALSE(w.editor.field_colouring);
  EXPECT_EQ(w.editor.input_mode, 0);
}

TEST_F(WindowsTest, InitWindowsEmptiesEverythingButKeepsFieldColours) {
  w.SelectWindow(3);
  w.OpenWindow(2, 2, 10, 10, 1, 14);
  w.PushScreen();
  w.cursor_hide = false;
  w.frames_from_background = true;
  // The switches are set opposite to their start-up values and the numbers are not zero, so a
  // setting that InitWindows forgets to reset cannot pass by chance.
  w.editor = EditorSettings{false, true, true, 2, 3, 4, 5, 6};

  w.InitWindows();

  EXPECT_EQ(w.current_slot(), 1);
  EXPECT_EQ(w.windows_in_slot(3), 0u);
  EXPECT_EQ(w.snapshot_depth(), 0u);
  EXPECT_EQ(w.attr(), 15);
  EXPECT_TRUE(w.cursor_hide);
  EXPECT_FALSE(w.frames_from_background);
  EXPECT_TRUE(w.editor.insert_mode);
  EXPECT_FALSE(w.editor.replace_on_first_key);
  EXPECT_FALSE(w.editor.field_colouring);
  EXPECT_EQ(w.editor.input_mode, 0);
  // The field-colouring pairs are the client's: start-up leaves them alone.
  EXPECT_EQ(w.editor.field_paper, 2);
  EXPECT_EQ(w.editor.field_ink, 3);
  EXPECT_EQ(w.editor.replace_paper, 4);
  EXPECT_EQ(w.editor.replace_ink, 5);
}

struct ColourCase {
  uint8_t paper, ink, attr;
};

// The attribute is (paper * 16 + ink) modulo 256: 4 * 16 + 142 = 206, 17 * 16 = 272 leaves 16, and
// 15 * 16 + 16 = 256 leaves 0.
TEST_F(WindowsTest, AttributeIsInkPlusPaperTimesSixteenInOneByte) {
  const ColourCase cases[] = {
      {0, 15, 15},   {1, 14, 30}, {4, 142, 206},  // blink bit from the ink
      {16, 15, 15},  {17, 0, 16},                 // paper's high bits lost
      {15, 15, 255}, {15, 16, 0},                 // carry out of the byte
  };
  for (const ColourCase& c : cases) {
    w.SetPaper(c.paper);
    w.SetInk(c.ink);
    EXPECT_EQ(w.attr(), c.attr) << int{c.paper} << "/" << int{c.ink};
    // The other order of the two calls gives the same byte.
    w.SetInk(0);
    // Clearing both colours first keeps the values of the first order from making the second one
    // pass.
    w.SetPaper(0);
    w.SetInk(c.ink);
    w.SetPaper(c.paper);
    EXPECT_EQ(w.attr(), c.attr) << int{c.paper} << "/" << int{c.ink} << " ink first";
    // Paper and ink are kept as given, although the attribute loses their high bits: paper 17
    // reads back as 17 while it counts as 1 in the byte.
    EXPECT_EQ(w.paper(), c.paper);
    EXPECT_EQ(w.ink(), c.ink);
  }
}

struct OpenCase {
  const char* name;
  uint8_t x1, y1, x2, y2;
  bool accepted;
};

TEST_F(WindowsTest, OpenWindowAcceptsOnlyRectanglesOnTheScreen) {
  const OpenCase cases[] = {
      {"whole screen", 1, 1, 80, 25, true},
      {"one cell", 5, 7, 5, 7, true},
      {"bottom right cell", 80, 25, 80, 25, true},
      {"x1 zero", 0, 1, 10, 10, false},
      {"y1 zero", 1, 0, 10, 10, false},
      {"x1 past screen", 81, 1, 81, 10, false},
      {"y1 past screen", 1, 26, 10, 26, false},
      {"x2 81", 1, 1, 81, 25, false},
      {"y2 26", 1, 1, 80, 26, false},
      {"x2 left of x1", 10, 1, 9, 5, false},
      {"y2 above y1", 1, 10, 5, 9, false},
  };
  // Each case gets a slot of its own, so the slot is empty before the call whatever the earlier
  // cases did. The 11 cases fit the 32 slots; a case beyond slot 32 would have its selection
  // ignored.
  uint8_t slot = 1;
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    w.SelectWindow(slot);
    // A known text window and colours, so a refused call can be seen to keep them.
    m.crt().Window(3, 3, 20, 20);
    w.SetPaper(2);
    w.SetInk(3);
    w.OpenWindow(c.x1, c.y1, c.x2, c.y2, 1, 14);
    if (c.accepted) {
      // This has to be an ASSERT: if the window was not opened, current() is null and the next
      // line would dereference it.
      ASSERT_EQ(w.windows_in_slot(slot), 1u);
      const WindowRecord& win = *w.current();
      EXPECT_EQ(win.width, c.x2 - c.x1 + 1);
      EXPECT_EQ(win.height, c.y2 - c.y1 + 1);
      EXPECT_EQ(TextWindow(), (Rect{c.x1, c.y1, c.x2, c.y2}));
      EXPECT_EQ(w.attr(), 30);
    } else {
      EXPECT_EQ(w.windows_in_slot(slot), 0u);
      EXPECT_EQ(TextWindow(), (Rect{3, 3, 20, 20}));
      // The colours set before the call are still in force, 2 * 16 + 3 = 35, so a refused call has
      // no partial effect.
      EXPECT_EQ(w.attr(), 35);
    }
    ++slot;
  }
}

TEST_F(WindowsTest, OpenWindowFillsContentWithBlanksAndCapturesTheScreenWithoutDrawing) {
  FillScreenPattern();
  const auto before = Screen();
  w.OpenWindow(11, 6, 30, 15, 4, 142);

  EXPECT_SCREEN_EQ(before, Screen());
  const WindowRecord& win = *w.current();
  EXPECT_EQ((Rect{win.x1, win.y1, win.x2, win.y2}), (Rect{11, 6, 30, 15}));
  EXPECT_EQ(win.paper, 4);
  EXPECT_EQ(win.ink, 142);
  EXPECT_FALSE(win.shadow);
  // The shadow colours have defaults, black paper and ink 15, even while the window has no shadow.
  EXPECT_EQ(win.shadow_paper, 0);
  EXPECT_EQ(win.shadow_ink, 15);
  EXPECT_EQ(win.shadow_attr, 15);
  ASSERT_EQ(win.content.size(), 200u);
  ASSERT_EQ(win.background.size(), 200u);
  for (int row = 1; row <= 10; ++row) {
    for (int col = 1; col <= 20; ++col) {
      EXPECT_EQ(w.GetCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row)), (Cell{32, 206}));
      // The window starts at (11, 6), so its cell (col, row) lies at screen (10 + col, 5 + row).
      // The pattern there must have been saved at opening for a later hide to restore it.
      EXPECT_EQ(w.GetBackCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row)),
                PatternCell(10 + col, 5 + row));
    }
  }
  EXPECT_EQ(w.attr(), 206);
  EXPECT_EQ(m.CursorRow(), 26);  // parked below the screen
  EXPECT_FALSE(m.CursorVisible());
  // The background belongs to the window's record and takes no place on the stack that PushScreen
  // fills.
  EXPECT_EQ(w.snapshot_depth(), 0u);
}

TEST_F(WindowsTest, ClosingTheUpperWindowMakesTheOneBelowCurrentAgain) {
  w.OpenWindow(1, 1, 40, 10, 1, 14);
  w.OpenWindow(20, 5, 60, 20, 4, 15);
  ASSERT_EQ(w.windows_in_slot(1), 2u);
  EXPECT_EQ(TextWindow(), (Rect{20, 5, 60, 20}));

  w.CloseWindow();
  ASSERT_EQ(w.windows_in_slot(1), 1u);
  // The lower window's record kept its rectangle and colours, so closing the upper one can
  // re-apply them: 1 * 16 + 14 = 30.
  EXPECT_EQ(w.current()->x2, 40);
  EXPECT_EQ(TextWindow(), (Rect{1, 1, 40, 10}));
  EXPECT_EQ(w.attr(), 30);
  EXPECT_EQ(m.CursorRow(), 26);

  // Closing the last one empties the slot; text window and colours stay.
  w.SetInk(2);
  w.CloseWindow();
  EXPECT_EQ(w.windows_in_slot(1), 0u);
  EXPECT_EQ(w.current(), nullptr);
  EXPECT_EQ(TextWindow(), (Rect{1, 1, 40, 10}));
  // Paper 1 remains from the closed window and the ink is the 2 set just before: 1 * 16 + 2 = 18.
  // A return to the start-up colours would give 15.
  EXPECT_EQ(w.attr(), 18);

  // Closing an empty slot changes nothing but the frame-erase source.
  w.frames_from_background = true;
  w.CloseWindow();
  EXPECT_EQ(w.windows_in_slot(1), 0u);
  EXPECT_FALSE(w.frames_from_background);
  EXPECT_EQ(w.attr(), 18);
}

TEST_F(WindowsTest, SelectWindowZeroReappliesTheCurrentWindowsSettings) {
  w.OpenWindow(5, 5, 20, 10, 1, 14);
  // Colours, text window, cursor and frame source are all moved away from the window's settings,
  // so each check below depends on SelectWindow(0) restoring them.
  w.SetPaper(7);
  w.SetInk(0);
  m.crt().Window(1, 1, 80, 25);
  m.crt().GotoXY(3, 3);
  w.frames_from_background = true;

  w.SelectWindow(0);

  EXPECT_EQ(w.current_slot(), 1);
  EXPECT_EQ(TextWindow(), (Rect{5, 5, 20, 10}));
  EXPECT_EQ(w.attr(), 30);
  EXPECT_EQ(m.CursorRow(), 26);
  // Hiding parks the cursor in screen column 1, not at the window's left edge 5.
  EXPECT_EQ(m.CursorCol(), 1);
  EXPECT_FALSE(w.frames_from_background);
}

TEST_F(WindowsTest, SelectingAnEmptySlotKeepsTextWindowColoursAndCursor) {
  w.OpenWindow(5, 5, 20, 10, 1, 14);
  // GotoXY counts from the text window's corner (5, 5), so (4, 2) is screen column 8, row 6, the
  // position checked after the empty slot is selected.
  m.crt().GotoXY(4, 2);
  w.SetInk(9);
  w.frames_from_background = true;

  w.SelectWindow(7);

  EXPECT_EQ(w.current_slot(), 7);
  EXPECT_EQ(w.current(), nullptr);
  EXPECT_FALSE(w.frames_from_background);
  EXPECT_EQ(TextWindow(), (Rect{5, 5, 20, 10}));
  // Still paper 1 with the ink 9 set by hand, 1 * 16 + 9 = 25. Going back to slot 1 below drops
  // that ink for the window's own colours.
  EXPECT_EQ(w.attr(), 25);
  EXPECT_EQ(m.CursorCol(), 8);
  EXPECT_EQ(m.CursorRow(), 6);

  // Back to slot 1: its window is current again, with its settings.
  w.SelectWindow(1);
  EXPECT_EQ(w.current_slot(), 1);
  EXPECT_EQ(w.attr(), 30);
}

TEST_F(WindowsTest, SlotNumbersAbove32AreIgnored) {
  w.OpenWindow(5, 5, 20, 10, 1, 14);
  w.SetInk(9);
  w.frames_from_background = true;
  // 33 is the first number past the slots and 255 the largest a byte holds. Unlike selecting an
  // empty slot, the ignored call also leaves frames_from_background set, and asking for the window
  // count gives 0.
  for (const uint8_t slot : {uint8_t{33}, uint8_t{255}}) {
    w.SelectWindow(slot);
    EXPECT_EQ(w.current_slot(), 1);
    EXPECT_TRUE(w.frames_from_background);
    EXPECT_EQ(w.attr(), 25);
    EXPECT_EQ(w.windows_in_slot(slot), 0u);
  }
  w.SelectWindow(32);
  EXPECT_EQ(w.current_slot(), 32);
}

TEST_F(WindowsTest, WithCursorHidingOffTheCursorStaysAtTheWindowCorner) {
  w.cursor_hide = false;
  w.OpenWindow(5, 6, 20, 10, 1, 14);
  // With hiding off the cursor goes to the window's top left cell, given in screen coordinates,
  // and stays visible.
  EXPECT_EQ(m.CursorCol(), 5);
  EXPECT_EQ(m.CursorRow(), 6);
  EXPECT_TRUE(m.CursorVisible());
}

TEST_F(WindowsTest, SlotsKeepTheirOwnStacks) {
  w.OpenWindow(1, 1, 10, 5, 1, 14);
  w.SelectWindow(2);
  w.OpenWindow(30, 10, 50, 20, 2, 15);
  w.OpenWindow(31, 11, 49, 19, 3, 15);
  w.SelectWindow(1);
  EXPECT_EQ(TextWindow(), (Rect{1, 1, 10, 5}));
  // Closing acts on the selected slot only; both windows in slot 2 survive it.
  w.CloseWindow();
  EXPECT_EQ(w.windows_in_slot(1), 0u);
  EXPECT_EQ(w.windows_in_slot(2), 2u);
  w.SelectWindow(2);
  // The window opened last in slot 2 is on top again, with its attribute 3 * 16 + 15 = 63.
  EXPECT_EQ(TextWindow(), (Rect{31, 11, 49, 19}));
  EXPECT_EQ(w.attr(), 63);
}

TEST(WindowsTwoMachines, EachPackageDrivesItsOwnMachine) {
  // The machines are declared before the packages that drive them, so they are destroyed after
  // them.
  auto a = std::make_unique<platform::HeadlessMachine>();
  auto b = std::make_unique<platform::HeadlessMachine>();
  Vendaris wa(a->platform());
  Vendaris wb(b->platform());

  wa.OpenWindow(1, 1, 10, 3, 1, 14);
  wa.PutShowText(1, 1, "first");
  // A different slot, place and colour pair in each package make any shared state show up in the
  // checks.
  wb.SelectWindow(4);
  wb.OpenWindow(20, 10, 40, 12, 4, 15);
  wb.PutShowText(1, 1, "second");

  EXPECT_EQ(a->Text(1, 1, 5), "first");
  EXPECT_EQ(a->Text(20, 10, 6), "      ");
  EXPECT_EQ(b->Text(20, 10, 6), "second");
  EXPECT_EQ(b->Text(1, 1, 5), "     ");
  EXPECT_EQ(wa.current_slot(), 1);
  EXPECT_EQ(wb.current_slot(), 4);
  EXPECT_EQ(wa.attr(), 30);
  EXPECT_EQ(wb.attr(), 79);
  // Edges counts from 0, so a window starting at column 1 has left edge 0 and one starting at
  // column 20 has 19.
  EXPECT_EQ(a->crt().Edges().left, 0);
  EXPECT_EQ(b->crt().Edges().left, 19);
}

}  // namespace
}  // namespace vp

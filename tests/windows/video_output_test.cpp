// Direct video output: clipping at the text window, addressing, both video
// segments, retrace-synchronised stores; the snapshot stack.
#include <string_view>
#include <tuple>
#include <vector>

#include "windows_fixture.h"

namespace vp {
namespace {

using testing_support::WindowsTest;

// All characters differ, so a text that is shifted or cut at the wrong end shows up in the
// comparison. It is 5 characters longer than the 10-column window used below, and a case's length
// may not exceed its 15.
constexpr std::string_view kText = "ABCDEFGHIJKLMNO";  // 15 characters

// col and row are 1-based positions inside the text window, while screen_col and screen_row are
// 1-based positions on the whole screen. With cells 0 the screen position is not used and the
// screen must stay as it was.
struct ClipCase {
  const char* name;
  bool text;  // VideoWriteText, else VideoWriteChars with '*'
  uint8_t col, row, length;
  int screen_col, screen_row, cells;  // what lands on the screen
};

// The text window is (10, 5)-(19, 7): 10 columns, 3 rows.
TEST_F(WindowsTest, PositionedWritesAreCutAtTheTextWindow) {
  // Window cell (c, r) is screen cell (c + 9, r + 4). The last cell (10, 3) is therefore (19, 7),
  // where one of three characters fits. Column 250 would be screen column 259, which is 3 in 8
  // bits: a carried sum looks smaller than the right edge, so a test against that edge alone would
  // let it through. Row 255 likewise becomes 259, then 3.
  const ClipCase cases[] = {
      {"text longer than the row", true, 1, 1, 15, 10, 5, 10},
      {"chars longer than the row", false, 1, 1, 15, 10, 5, 10},
      {"inside", true, 5, 2, 3, 14, 6, 3},
      {"last cell", true, 10, 3, 3, 19, 7, 1},
      {"one right of the edge", true, 11, 1, 3, 0, 0, 0},
      {"column 0", false, 0, 1, 3, 0, 0, 0},
      {"row 0", true, 1, 0, 3, 0, 0, 0},
      {"below the window", false, 1, 4, 3, 0, 0, 0},
      {"count 0", false, 1, 1, 0, 0, 0, 0},
      {"empty text", true, 1, 1, 0, 0, 0, 0},
      {"column sum carries out of 8 bits", true, 250, 1, 3, 0, 0, 0},
      {"row sum carries out of 8 bits", false, 1, 255, 3, 0, 0, 0},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Repainting goes straight to screen memory, so it clears the previous case's output without
    // passing through the window clipping under test.
    FillScreen(Cell{'.', 7});
    m.crt().Window(10, 5, 19, 7);
    auto want = Screen();
    // The expected image starts from the dots and gets just the cells that should land, so a stray
    // cell anywhere on the screen fails the comparison.
    for (int i = 0; i < c.cells; ++i) {
      const uint8_t ch = c.text ? static_cast<uint8_t>(kText[static_cast<size_t>(i)]) : '*';
      At(want, c.screen_col + i, c.screen_row) = Cell{ch, 0x4E};
    }
    // The machine is shared by all cases and its counter keeps running, so the difference is
    // checked. The clipped-away and zero-length cases must also add one report.
    const auto calls = m.video().write_calls();
    if (c.text)
      w.VideoWriteText(c.col, c.row, kText.substr(0, c.length), 0x4E);
    else
      w.VideoWriteChars(c.col, c.row, c.length, '*', 0x4E);
    EXPECT_SCREEN_EQ(want, Screen());
    EXPECT_EQ(m.video().write_calls() - calls, 1u);  // one report per call
    EXPECT_EQ(TextWindow(), (std::array<int, 4>{10, 5, 19, 7}));
  }
}

TEST_F(WindowsTest, PositionedWritesDoNotMoveTheCursor) {
  m.crt().Window(1, 1, 80, 25);
  // The window is the whole screen, so the window position (7, 3) is also the screen position that
  // the cursor getters must still return.
  m.crt().GotoXY(7, 3);
  w.VideoWriteText(1, 10, "xyz", 7);
  w.VideoWriteChars(1, 11, 5, 'q', 7);
  w.VideoFillWindow('#', 7);
  EXPECT_EQ(m.CursorCol(), 7);
  EXPECT_EQ(m.CursorRow(), 3);
}

struct ColumnsCase {
  uint16_t columns;
  int screen_col, screen_row;  // where window cell (1, 2) lands in an 80-column view
};

TEST_F(WindowsTest, AddressFollowsTheLowByteOfTheBiosColumnCount) {
  // Window cell (1, 2) lies one row of columns past the start. With 40 columns that is cell index
  // 40, seen as column 41 of row 1 in an 80-column view. 0x0150 has the low byte 0x50, which is
  // 80, so it must behave like the first case; using the full 336 would put the text further down.
  const ColumnsCase cases[] = {{80, 1, 2}, {40, 41, 1}, {0x0150, 1, 2}};
  for (const ColumnsCase& c : cases) {
    SCOPED_TRACE(c.columns);
    FillScreen(Cell{' ', 7});
    m.video().columns = c.columns;
    m.crt().Window(1, 1, 80, 25);
    w.VideoWriteText(1, 2, "XY", 0x1F);
    EXPECT_EQ(ScreenCell(c.screen_col, c.screen_row), (Cell{'X', 0x1F}));
    EXPECT_EQ(ScreenCell(c.screen_col + 1, c.screen_row), (Cell{'Y', 0x1F}));
  }
}

TEST_F(WindowsTest, CellsGoToTheSegmentOfTheVideoMode) {
  struct ModeCase {
    uint8_t mode;
    uint16_t used, unused;
  };
  const ModeCase cases[] = {{3, platform::kColourSegment, platform::kMonoSegment},
                            {7, platform::kMonoSegment, platform::kColourSegment},
                            {2, platform::kColourSegment, platform::kMonoSegment}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(int{c.mode});
    // A new machine for each mode keeps cells written in one case out of the blank checks on the
    // unused segment in the next.
    platform::HeadlessMachine pc;
    Vendaris v(pc.platform());
    // The mode changes after v has been constructed, so a segment picked once in the constructor
    // would fail the mono case.
    pc.video().video_mode = c.mode;
    uint8_t* used = pc.video().Segment(c.used);
    const uint8_t* unused = pc.video().Segment(c.unused);

    pc.crt().Window(1, 1, 80, 25);
    v.VideoWriteChars(1, 1, 1, 'M', 0x70);
    EXPECT_EQ(used[0], 'M');
    EXPECT_EQ(used[1], 0x70);
    // Two cells at the start of row 2. A row takes 160 bytes, so their characters are at offsets
    // 160 and 162.
    pc.crt().Window(1, 2, 2, 2);
    v.VideoFillWindow('F', 0x0F);
    EXPECT_EQ(used[160], 'F');
    EXPECT_EQ(used[162], 'F');
    EXPECT_EQ(unused[0], ' ');
    EXPECT_EQ(unused[160], ' ');

    // Saving reads the same segment.
    used[164] = 'S';
    // Offset 164 is cell index 82, column 3 of row 2. The window is that single cell, so one Cell
    // is enough room for the save.
    pc.crt().Window(3, 2, 3, 2);
    Cell saved;
    v.VideoSaveWindow(&saved);
    EXPECT_EQ(saved.ch, 'S');
  }
}

TEST_F(WindowsTest, FillSaveAndRestoreCoverTheTextWindowRowByRow) {
  FillScreenPattern();
  const auto before = Screen();
  m.crt().Window(3, 4, 5, 5);  // 3 x 2 cells

  std::array<Cell, 6> saved{};
  w.VideoSaveWindow(saved.data());
  // Saved cells are packed row by row without gaps: k = 4 is column 3 + 1, row 4 + 1, so it must
  // equal the pattern at (4, 5).
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(saved[static_cast<size_t>(k)], PatternCell(3 + k % 3, 4 + k / 3)) << k;

  const std::array<Cell, 6> image = {Cell{'1', 1}, Cell{'2', 2}, Cell{'3', 3},
                                     Cell{'4', 4}, Cell{'5', 5}, Cell{'6', 6}};
  w.VideoRestoreWindow(image.data());
  // Starting from the full earlier screen also checks that restore and fill leave the cells around
  // the window alone.
  auto want = before;
  for (int k = 0; k < 6; ++k) At(want, 3 + k % 3, 4 + k / 3) = image[static_cast<size_t>(k)];
  EXPECT_SCREEN_EQ(want, Screen());

  w.VideoFillWindow(0xB0, 0x2A);
  for (int k = 0; k < 6; ++k) At(want, 3 + k % 3, 4 + k / 3) = Cell{0xB0, 0x2A};
  EXPECT_SCREEN_EQ(want, Screen());

  // The first save still holds the original six cells, so restoring it must undo both the image
  // and the fill.
  w.VideoRestoreWindow(saved.data());
  EXPECT_SCREEN_EQ(before, Screen());
}

TEST_F(WindowsTest, WindowSaveSizeIsTheTextWindowsBytes) {
  struct SizeCase {
    uint8_t x1, y1, x2, y2;
    uint16_t bytes;
  };
  // Columns times rows times 2 bytes a cell, with both corners included: (77 - 3 + 1) * (7 - 4 +
  // 1) * 2 = 600.
  const SizeCase cases[] = {{1, 1, 80, 25, 4000}, {3, 4, 77, 7, 600}, {9, 9, 9, 9, 2}};
  for (const SizeCase& c : cases) {
    m.crt().Window(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(w.WindowSaveSize(), c.bytes);
  }
}

// Counts the writes the video observer hears of and the cells that landed.
class WriteTally final : public platform::VideoObserver {
 public:
  void OnVideoWrite(platform::VideoWrite, unsigned cells) override {
    ++writes;
    landed += cells;
  }
  // One batched report stands for n writes. Adding n rather than 1 lets the one-pass store be
  // compared with the path that reports its writes singly.
  void OnVideoWrites(platform::VideoWrite, unsigned n, unsigned cells) override {
    writes += n;
    landed += cells;
  }
  unsigned long writes = 0, landed = 0;
};

// col and row are the first cell's position in the text window, and dx and dy are added after each
// cell. count includes cells that fall outside the window.
struct CellLineCase {
  const char* name;
  uint8_t x1, y1, x2, y2;  // the text window
  int col, row, dx, dy;
  unsigned count;
  int cells_step;  // 0, 1 or -1 (then the cells are read from the last one back)
};

// The one-pass store (snow checking off) puts every cell where the checked
// path, one VideoWriteChars per cell, puts it, and nothing anywhere else:
// positions are 8-bit, so a line that runs past 255 wraps round to 0 and
// goes on from the window's near edge, never on into the next rows.
TEST_F(WindowsTest, CellLineStoresWhatTheCheckedPathStores) {
  // The wrapping counts are just long enough to re-enter the window. From column 80, cell 176
  // (from 0) is at 256, which is column 0 and outside, and cell 177 lands in column 1, so 178
  // cells are needed. Leftwards from column 2, cell 3 is at 255 and cells 178 and 179 land in
  // columns 80 and 79. The wide step visits columns 10, 138 and 10 again, so the third cell must
  // overwrite the first.
  const CellLineCase cases[] = {
      {"row of one cell", 1, 1, 80, 25, 1, 3, 1, 0, 80, 0},
      {"row of a buffer", 1, 1, 80, 25, 5, 4, 1, 0, 60, 1},
      {"row leftwards from a buffer's end", 1, 1, 80, 25, 70, 9, -1, 0, 50, -1},
      {"row leftwards of one cell", 1, 1, 80, 25, 80, 25, -1, 0, 80, 0},
      {"column down", 1, 1, 80, 25, 7, 1, 0, 1, 25, 1},
      {"column up", 1, 1, 80, 25, 7, 25, 0, -1, 25, 0},
      {"diagonal", 1, 1, 80, 25, 1, 1, 3, 1, 25, 1},
      {"standing still", 1, 1, 80, 25, 9, 9, 0, 0, 4, 1},
      {"one cell", 1, 1, 80, 25, 80, 25, 1, 0, 1, 0},
      {"cut at the right edge", 1, 1, 80, 25, 75, 2, 1, 0, 20, 1},
      {"starting left of the window", 1, 1, 80, 25, 0, 2, 1, 0, 20, 1},
      {"right past 255 back into the row", 1, 1, 80, 25, 80, 1, 1, 0, 178, 0},
      {"right past 255, a buffer", 1, 1, 80, 25, 80, 12, 1, 0, 178, 1},
      {"left below 0 back into the row", 1, 1, 80, 25, 2, 10, -1, 0, 180, 0},
      {"left below 0, a buffer's end", 1, 1, 80, 25, 2, 10, -1, 0, 180, -1},
      {"down past 255 back to the top", 1, 1, 80, 25, 40, 25, 0, 1, 234, 1},
      {"up below 0 back to the bottom", 1, 1, 80, 25, 40, 2, 0, -1, 234, 0},
      {"diagonal wrapping both ways", 1, 1, 80, 25, 80, 25, 1, 1, 258, 1},
      {"wide steps over the window and round", 1, 1, 80, 25, 10, 5, 128, 0, 3, 1},
      {"small window, row wrapping", 10, 5, 19, 7, 10, 2, 1, 0, 248, 1},
      {"small window, column wrapping", 10, 5, 19, 7, 4, 3, 0, 1, 255, 0},
      {"small window, inside", 10, 5, 19, 7, 1, 1, 1, 1, 3, 1},
  };
  // Must hold at least the largest count in the table, 258. Characters repeat after 90 cells and
  // attributes after 127, so no two of the 300 cells are equal and a cell taken from the wrong
  // index is noticed.
  std::vector<Cell> cells(300);
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = Cell{static_cast<uint8_t>('!' + i % 90), static_cast<uint8_t>(1 + i % 127)};
  for (const CellLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // When reading backwards the line starts at cell count - 1, so its last read is cells[0] and
    // it never leaves the buffer.
    const Cell* from = c.cells_step < 0 ? &cells[c.count - 1] : cells.data();
    // Runs one case on a machine of its own and returns the whole segment with the tallies. Both
    // runs start from the same memory, so any difference comes from the path that was taken.
    auto run = [&](uint8_t snow) {
      platform::HeadlessMachine pc;
      Vendaris v(pc.platform());
      uint8_t* memory = pc.video().Active();
      // The pattern covers the whole segment, not just the 4000 visible bytes, so that stores
      // beyond the last row are compared too.
      for (int i = 0; i < platform::VideoAdapter::kSegmentBytes; ++i)
        memory[i] = static_cast<uint8_t>(i * 7);
      pc.crt().check_snow = snow;
      pc.crt().Window(c.x1, c.y1, c.x2, c.y2);
      WriteTally tally;
      pc.video().SetObserver(&tally);
      v.VideoWriteCellLine(c.col, c.row, c.dx, c.dy, c.count, from, c.cells_step);
      // The observer is detached before tally goes out of scope, as tally is destroyed before pc.
      // The memory is copied into a vector because it goes away with pc.
      pc.video().SetObserver(nullptr);
      return std::make_tuple(
          std::vector<uint8_t>(memory, memory + platform::VideoAdapter::kSegmentBytes),
          tally.writes, tally.landed);
    };
    const auto [checked_memory, checked_writes, checked_landed] = run(1);
    const auto [fast_memory, fast_writes, fast_landed] = run(0);
    // Positions outside the window are reported as well, so the number of writes is the full
    // count, while landed counts the cells that were stored.
    EXPECT_EQ(checked_writes, c.count);
    EXPECT_EQ(fast_writes, checked_writes);
    EXPECT_EQ(fast_landed, checked_landed);
    size_t differ = 0, first = 0;
    // The post-increment runs on differing bytes alone, so first keeps the offset of the earliest
    // one. The message turns it into a 1-based cell: offset 164 is cell 82, shown as (3, 2).
    for (size_t i = 0; i < fast_memory.size(); ++i)
      if (fast_memory[i] != checked_memory[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first different byte at offset " << first << " (cell "
                          << first / 2 % testing_support::kCols + 1 << ", "
                          << first / 2 / testing_support::kCols + 1 << ")";
  }
}

struct SnowCase {
  const char* name;
  void (*run)(Vendaris&);
  unsigned long cells;
};

// Every store (and every copy from the screen) waits for a retrace of its own.
TEST_F(WindowsTest, SnowCheckingWaitsForOneFreshRetracePerCell) {
  // Static because the cases are plain function pointers: their lambdas capture nothing and can
  // reach the buffer only if it has static storage.
  static std::array<Cell, 2000> buffer{};
  // In the 5 x 2 window a run from column 4 keeps columns 4 and 5, hence 2 waits, and a run from
  // column 6 keeps none. The snapshot copies the full 80 x 25 screen whatever the text window is,
  // hence 2000.
  const SnowCase cases[] = {
      {"text", [](Vendaris& v) { v.VideoWriteText(1, 1, "HELLO", 7); }, 5},
      {"chars", [](Vendaris& v) { v.VideoWriteChars(2, 2, 3, '*', 7); }, 3},
      {"cut run", [](Vendaris& v) { v.VideoWriteChars(4, 1, 9, '*', 7); }, 2},
      {"clipped away", [](Vendaris& v) { v.VideoWriteChars(6, 1, 9, '*', 7); }, 0},
      {"fill", [](Vendaris& v) { v.VideoFillWindow('#', 7); }, 10},
      {"save", [](Vendaris& v) { v.VideoSaveWindow(buffer.data()); }, 10},
      {"restore", [](Vendaris& v) { v.VideoRestoreWindow(buffer.data()); }, 10},
      {"snapshot", [](Vendaris& v) { v.PushScreen(); }, 2000},
  };
  for (const SnowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The value 2 checks that snow checking is on for values above 1 as well.
    for (const uint8_t snow : {uint8_t{1}, uint8_t{0}, uint8_t{2}}) {
      // A fresh machine starts its retrace and port counters at 0, so they can be compared without
      // a baseline.
      platform::HeadlessMachine pc;
      Vendaris v(pc.platform());
      pc.crt().check_snow = snow;
      pc.crt().Window(3, 4, 7, 5);  // 5 x 2 cells
      c.run(v);
      const unsigned long cells = snow >= 1 ? c.cells : 0;
      EXPECT_EQ(pc.video().retraces_started(), cells) << int{snow};
      // The emulated beam starts a retrace on every kRetracePeriod-th read.
      EXPECT_EQ(pc.video().port_reads(), cells * platform::VideoAdapter::kRetracePeriod)
          << int{snow};
    }
  }
}

TEST_F(WindowsTest, SnowCheckingLetsARetraceUnderWayGoBy) {
  m.crt().check_snow = 1;
  m.crt().Window(1, 1, 80, 25);
  // Three reads: the next one falls inside a retrace.
  for (int i = 0; i < 3; ++i) m.video().ReadStatusPort();
  const auto reads = m.video().port_reads();
  const auto retraces = m.video().retraces_started();

  w.VideoWriteChars(1, 1, 1, 'x', 7);

  // One read sees the retrace under way, one sees it end, two more wait for
  // the next one to begin.
  EXPECT_EQ(m.video().port_reads() - reads, 5u);
  // The first retrace is already under way when the write first looks, so it is let pass. The
  // store uses the second, which it has seen begin.
  EXPECT_EQ(m.video().retraces_started() - retraces, 2u);
  EXPECT_EQ(m.Char(1, 1), 'x');
}

// Records, at each port read, which of the first two cells are stored already.
class StoreOrder final : public platform::VideoObserver {
 public:
  explicit StoreOrder(const uint8_t* memory) : memory_(memory) {}
  void OnVideoWrite(platform::VideoWrite, unsigned) override {}
  // Offsets 0 and 2 are the characters of the first two cells, so each entry shows how far the
  // stores had got when the port was read.
  void OnPortRead() override { seen.push_back({memory_[0] == 'x', memory_[2] == 'x'}); }
  std::vector<std::pair<bool, bool>> seen;

 private:
  const uint8_t* memory_;
};

TEST_F(WindowsTest, SnowCheckedStoreComesAfterItsWait) {
  m.crt().check_snow = 1;
  m.crt().Window(1, 1, 80, 25);
  StoreOrder order(m.video().Active());
  m.video().SetObserver(&order);
  w.VideoWriteChars(1, 1, 2, 'x', 7);
  m.video().SetObserver(nullptr);

  const auto k = platform::VideoAdapter::kRetracePeriod;
  // Must hold before the loops index seen, so it is an ASSERT that ends the test.
  ASSERT_EQ(order.seen.size(), 2 * k);
  // The first k reads precede both stores, and the next k fall between the first store and the
  // second. No read follows the second store, so it is checked on the screen afterwards.
  for (size_t i = 0; i < k; ++i) EXPECT_EQ(order.seen[i], std::make_pair(false, false)) << i;
  for (size_t i = k; i < 2 * k; ++i) EXPECT_EQ(order.seen[i], std::make_pair(true, false)) << i;
  EXPECT_EQ(m.Char(2, 1), 'x');
}

TEST_F(WindowsTest, TwoPushesAndTwoPopsRestoreNewestFirst) {
  FillScreen(Cell{'a', 0x17});
  const auto first = Screen();
  w.PushScreen();
  FillScreenPattern();
  const auto second = Screen();
  w.PushScreen();
  FillScreen(Cell{'c', 0x47});
  EXPECT_EQ(w.snapshot_depth(), 2u);

  w.PopScreen();
  EXPECT_SCREEN_EQ(second, Screen());
  EXPECT_EQ(w.snapshot_depth(), 1u);
  w.PopScreen();
  EXPECT_SCREEN_EQ(first, Screen());
  EXPECT_EQ(w.snapshot_depth(), 0u);

  // Nothing left: popping and dropping change nothing.
  FillScreen(Cell{'d', 0x07});
  // Taken after the screen is painted, so an empty stack must neither write nor report anything
  // for either call.
  const auto calls = m.video().write_calls();
  w.PopScreen();
  w.DropScreen();
  EXPECT_EQ(m.video().write_calls(), calls);
  EXPECT_EQ(m.Char(1, 1), 'd');
}

TEST_F(WindowsTest, DropScreenReleasesTheTopWithoutTouchingTheScreen) {
  FillScreen(Cell{'a', 0x17});
  w.PushScreen();
  FillScreenPattern();
  w.PushScreen();
  FillScreen(Cell{'c', 0x47});
  m.crt().Window(2, 2, 9, 9);
  // Window position (3, 4) in a window starting at (2, 2) is screen position (4, 5), which the
  // checks below expect to survive the drop.
  m.crt().GotoXY(3, 4);
  const auto screen = Screen();

  w.DropScreen();
  EXPECT_EQ(w.snapshot_depth(), 1u);
  EXPECT_SCREEN_EQ(screen, Screen());
  EXPECT_EQ(TextWindow(), (std::array<int, 4>{2, 2, 9, 9}));
  EXPECT_EQ(m.CursorCol(), 4);
  EXPECT_EQ(m.CursorRow(), 5);

  // The older snapshot is still the one that comes back.
  w.PopScreen();
  // The older snapshot has a lower-case 'a' here. The dropped one held the pattern, whose first
  // cell is an upper-case 'A'.
  EXPECT_EQ(m.Char(1, 1), 'a');
}

TEST_F(WindowsTest, PopScreenWithAnEmptySlotPutsTheCursorBackExactly) {
  struct CursorCase {
    uint8_t bios_row, bios_col;  // counted from 0 as the BIOS holds them
  };
  // A visible position, and a cursor parked below the screen.
  const CursorCase cases[] = {{8, 6}, {25, 0}, {24, 79}};
  // Rows count from 0, so 24 is the last visible row and 25 lies just below the screen. A restore
  // that clamped to the visible area would fail the parked case.
  for (const CursorCase& c : cases) {
    m.video().SetCursorPosition(0, c.bios_row, c.bios_col);
    w.PushScreen();
    EXPECT_EQ(TextWindow(), (std::array<int, 4>{1, 1, 80, 25}));
    // Moves the cursor away, so that the pop has to bring it back rather than find it still in
    // place.
    m.video().SetCursorPosition(0, 3, 3);
    w.PopScreen();
    EXPECT_EQ(m.video().cursor_row(), c.bios_row);
    EXPECT_EQ(m.video().cursor_col(), c.bios_col);
  }
}

TEST_F(WindowsTest, SnapshotsReselectTheCurrentWindow) {
  w.OpenWindow(5, 5, 20, 10, 1, 14);
  // Text window, cursor and ink are all changed away from the open window's own, so each check
  // after the push shows that the re-selection put them back.
  m.crt().Window(1, 1, 80, 25);
  m.crt().GotoXY(30, 12);
  w.SetInk(2);

  w.PushScreen();
  EXPECT_EQ(TextWindow(), (std::array<int, 4>{5, 5, 20, 10}));
  // 30 is 16 * 1 + 14, the paper and ink given to OpenWindow, so the ink set to 2 is gone.
  EXPECT_EQ(w.attr(), 30);
  // Row 26 is one below the last visible row, which is how the cursor is hidden.
  EXPECT_EQ(m.CursorRow(), 26);

  // Brings the cursor back into view, so the row 26 seen after the pop must come from the pop
  // itself.
  m.crt().GotoXY(2, 2);
  w.PopScreen();
  EXPECT_EQ(TextWindow(), (std::array<int, 4>{5, 5, 20, 10}));
  EXPECT_EQ(m.CursorRow(), 26);  // hidden again by the re-selection
  EXPECT_FALSE(m.CursorVisible());

  // Without cursor hiding the re-selection leaves it at the window's corner.
  w.cursor_hide = false;
  w.PushScreen();
  w.PopScreen();
  EXPECT_EQ(m.CursorCol(), 5);
  EXPECT_EQ(m.CursorRow(), 5);
}

}  // namespace
}  // namespace vp

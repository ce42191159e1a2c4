// The explode and implode animations: their rings, the order of their writes
// and the state they leave.
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <vendaris/platform/cp866.h>
#include "drawing_fixture.h"

namespace vp {
namespace {

using testing_support::DrawingTest;
using testing_support::ScreenRecorder;

// Cells of a DrawFrame with corners over (a, b)-(c, d), a <= c, b <= d.
unsigned FrameWrites(int a, int b, int c, int d, bool corners) {
  return static_cast<unsigned>(2 * (c - a + 1) + 2 * (d - b + 1) + (corners ? 4 : 0));
}

class AnimationTest : public DrawingTest {
 protected:
  // Screen row `row`, columns x1..x2, as it stood after `after` writes.
  std::string RowAt(const ScreenRecorder& rec, int x1, int x2, int row, unsigned after) {
    std::string s;
    for (int col = x1; col <= x2; ++col) s += static_cast<char>(rec.At(col, row, after).ch);
    return Cp866ToUtf8(s);
  }
  // True when the window (x, y, width, height) on the screen equals its content buffer.
  bool ScreenShowsContent(int x, int y, int width, int height) {
    for (int row = 1; row <= height; ++row)
      for (int col = 1; col <= width; ++col)
        if (!(Screen(x + col - 1, y + row - 1) == Content(col, row))) return false;
    return true;
  }
};

struct CentreCase {
  int width, height;
  int a, b, c, d;  // the first ring the explosion draws
};
void PrintTo(const CentreCase& k, std::ostream* os) { *os << k.width << " x " << k.height; }

class CentreRectangle : public AnimationTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(CentreRectangle, FirstRingIsTheCentreThenItGrows) {
  const CentreCase& k = GetParam();
  FillScreen('.', 7);
  w.OpenWindow(1, 1, static_cast<uint8_t>(k.width), static_cast<uint8_t>(k.height), 1, 14);
  ScreenRecorder rec(pc.video());
  ExplodeWindow(w, 196);

  const unsigned first = FrameWrites(k.a, k.b, k.c, k.d, true);
  for (int row = 1; row <= k.height; ++row)
    for (int col = 1; col <= k.width; ++col) {
      const bool in_centre = col >= k.a && col <= k.c && row >= k.b && row <= k.d;
      EXPECT_EQ(rec.At(col, row, first).ch != '.', in_centre) << col << "," << row;
    }
  if (k.a == 1) {
    EXPECT_EQ(rec.writes(), first) << "no growth: the frame reaches the screen once";
  } else {
    // The next frame starts at its top-left cell.
    auto next = rec.changes().begin();
    while (next != rec.changes().end() && next->write <= first) ++next;
    ASSERT_NE(next, rec.changes().end());
    EXPECT_EQ(next->write, first + 1);
    EXPECT_EQ(next->col, k.a - 1);
    EXPECT_EQ(next->row, k.b - 1);
  }
  EXPECT_TRUE(ScreenShowsContent(1, 1, k.width, k.height));
  EXPECT_EQ(Content(k.width, k.height).ch, k.width > 1 && k.height > 1 ? 217 : 192);
  EXPECT_FALSE(w.frames_from_background);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CentreRectangle,
    ::testing::Values(CentreCase{10, 5, 3, 3, 8, 3}, CentreCase{41, 6, 3, 3, 39, 4},
                      CentreCase{80, 25, 13, 13, 68, 13}, CentreCase{6, 6, 3, 3, 4, 4},
                      CentreCase{3, 3, 2, 2, 2, 2}, CentreCase{2, 7, 1, 1, 2, 7},
                      CentreCase{9, 2, 1, 1, 9, 2}, CentreCase{1, 1, 1, 1, 1, 1}));

TEST_F(AnimationTest, ExplodeWithoutFrameRevealsTheImageRingByRing) {
  // With snow checking every cell is a write of its own, so the order of the
  // cells within a side shows too; without it a side is one batch (see
  // SnowCheckingChangesNeitherScreensNorWrites).
  pc.crt().check_snow = 1;
  FillScreen('.', 7);
  w.OpenWindow(21, 6, 61, 11, 1, 14);  // 41 x 6
  FillContentPattern();
  const auto content_before = w.current()->content;
  ScreenRecorder rec(pc.video());
  ExplodeWindow(w, 0);

  const auto order = rec.FirstChanges();
  ASSERT_EQ(order.size(), 41u * 6u);
  // The centre (3, 3)-(39, 4) first: its top from left to right, then the
  // right side, then the bottom from right to left.
  for (int i = 0; i < 37; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], std::make_pair(23 + i, 8));
  EXPECT_EQ(order[37], std::make_pair(59, 9));
  EXPECT_EQ(order[38], std::make_pair(58, 9));
  EXPECT_EQ(order[73], std::make_pair(23, 9));
  // Then ring (2, 2)-(40, 5), then the outer ring: never back inwards.
  auto ring = [](std::pair<int, int> cell) {
    const int col = cell.first - 20, row = cell.second - 5;
    return std::min({col - 1, row - 1, 41 - col, 6 - row});
  };
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LE(ring(order[i]), ring(order[i - 1])) << "change " << i;
  EXPECT_EQ(order[74], std::make_pair(22, 7)) << "the second ring starts at its top-left";
  EXPECT_EQ(order[74 + 82], std::make_pair(21, 6)) << "the outer ring starts at its top-left";

  EXPECT_TRUE(ScreenShowsContent(21, 6, 41, 6));
  EXPECT_EQ(w.current()->content, content_before);
}

TEST_F(AnimationTest, ExplodeWithFrameShowsEachStepAndFramesTheImage) {
  FillScreen('.', 7);
  w.OpenWindow(21, 6, 30, 10, 1, 14);  // 10 x 5
  FillContentPattern();
  const auto content_before = w.current()->content;
  ScreenRecorder rec(pc.video());
  ExplodeWindow(w, 196);

  auto content_row = [&](int row, int c1, int c2) {
    std::string s;
    for (int col = c1; col <= c2; ++col) s += static_cast<char>(Content(col, row).ch);
    return Cp866ToUtf8(s);
  };
  // Screen rows 6..10 are window rows 1..5; columns 21..30 are 1..10.
  unsigned n = FrameWrites(3, 3, 8, 3, true);  // 18
  EXPECT_EQ(RowAt(rec, 21, 30, 8, n), "..└────┘..");
  EXPECT_EQ(RowAt(rec, 21, 30, 7, n), "..........");
  n += FrameWrites(2, 2, 9, 4, true);  // the ring around it; row 3 keeps its frame
  EXPECT_EQ(RowAt(rec, 21, 30, 7, n), ".┌──────┐.");
  EXPECT_EQ(RowAt(rec, 21, 30, 8, n), ".│└────┘│.");
  EXPECT_EQ(RowAt(rec, 21, 30, 9, n), ".└──────┘.");
  n += FrameWrites(3, 3, 8, 3, false);  // the first ring gives way to the image
  EXPECT_EQ(RowAt(rec, 23, 28, 8, n), content_row(3, 3, 8));
  EXPECT_EQ(RowAt(rec, 21, 30, 6, n), "..........");
  n += FrameWrites(1, 1, 10, 5, true);
  EXPECT_EQ(RowAt(rec, 21, 30, 6, n), "┌────────┐");
  EXPECT_EQ(RowAt(rec, 21, 30, 7, n), "│┌──────┐│");
  n += FrameWrites(2, 2, 9, 4, false);
  EXPECT_EQ(RowAt(rec, 22, 29, 7, n), content_row(2, 2, 9));
  EXPECT_EQ(rec.writes(), n) << "the last frame goes into the buffer only";

  EXPECT_TRUE(ScreenShowsContent(21, 6, 10, 5));
  EXPECT_EQ(content_row(1, 1, 10), "┌────────┐");
  EXPECT_EQ(content_row(5, 1, 10), "└────────┘");
  EXPECT_EQ(Content(1, 3).ch, 179);
  EXPECT_EQ(Content(10, 3).ch, 179);
  for (int row = 2; row <= 4; ++row)
    for (int col = 2; col <= 9; ++col) {
      const size_t i = static_cast<size_t>((row - 1) * 10 + col - 1);
      EXPECT_EQ(Content(col, row), content_before[i]) << col << "," << row;
    }
}

TEST_F(AnimationTest, ExplodeOverwritesAShadowWithTheFrame) {
  FillScreen('.', 7);
  w.OpenWindow(21, 6, 30, 10, 1, 14);
  SetShadow(w, 0, 15);
  ExplodeWindow(w, 205);
  EXPECT_EQ(Content(10, 5), (Cell{188, 1 * 16 + 14}));
  EXPECT_EQ(Content(10, 3), (Cell{186, 1 * 16 + 14}));
  EXPECT_EQ(Screen(30, 10), (Cell{188, 1 * 16 + 14}));
}

TEST_F(AnimationTest, ImplodeDrawsEachRingAndPutsTheBackgroundBack) {
  FillScreenPattern();
  const auto background = ScreenBytes();
  w.OpenWindow(21, 6, 30, 10, 1, 15);  // 10 x 5, attribute 31
  FillContentPattern();
  w.ShowWindow();
  ScreenRecorder rec(pc.video());
  ImplodeWindow(w, 32);

  auto background_cell = [&](int col, int row) {
    const size_t i = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
    return Cell{background[i], background[i + 1]};
  };
  unsigned n = FrameWrites(1, 1, 10, 5, false);  // blanks on the outer ring
  EXPECT_EQ(rec.At(21, 6, n), (Cell{32, 31}));
  EXPECT_EQ(rec.At(30, 10, n), (Cell{32, 31}));
  EXPECT_EQ(rec.At(22, 7, n), rec.At(22, 7, 0)) << "the image inside still shows";
  n += FrameWrites(1, 1, 10, 5, false);
  EXPECT_EQ(rec.At(21, 6, n), background_cell(21, 6));
  EXPECT_EQ(rec.At(25, 10, n), background_cell(25, 10));
  n += FrameWrites(2, 2, 9, 4, false);
  EXPECT_EQ(rec.At(22, 7, n), (Cell{32, 31}));
  EXPECT_EQ(rec.At(23, 8, n), rec.At(23, 8, 0)) << "the middle row still shows the image";
  n += FrameWrites(2, 2, 9, 4, false);
  EXPECT_EQ(rec.At(22, 7, n), background_cell(22, 7));
  n += FrameWrites(3, 3, 8, 3, false);  // the middle row from the background
  EXPECT_EQ(rec.writes(), n);
  EXPECT_EQ(ScreenBytes(), background);
}

// Counts the writes the video observer hears of and keeps each screen it sees.
class WriteLog : public platform::VideoObserver {
 public:
  explicit WriteLog(platform::VideoAdapter& video) : video_(video) { video_.SetObserver(this); }
  ~WriteLog() override { video_.SetObserver(nullptr); }
  WriteLog(const WriteLog&) = delete;
  WriteLog& operator=(const WriteLog&) = delete;

  void OnVideoWrite(platform::VideoWrite kind, unsigned cells) override {
    OnVideoWrites(kind, 1, cells);
  }
  void OnVideoWrites(platform::VideoWrite kind, unsigned writes, unsigned cells) override {
    const auto k = static_cast<size_t>(kind);
    writes_[k] += writes;
    cells_[k] += cells;
    std::array<uint8_t, 4000> now{};
    std::memcpy(now.data(), video_.Active(), now.size());
    if (screens.empty() || screens.back() != now) screens.push_back(now);
  }
  void OnCursorMove() override { ++cursor_moves; }

  std::array<unsigned long, 3> writes_{}, cells_{};
  unsigned long cursor_moves = 0;
  std::vector<std::array<uint8_t, 4000>> screens;

 private:
  platform::VideoAdapter& video_;
};

// True when every screen of `part` comes in `whole` too, in the same order.
bool InOrderWithin(const std::vector<std::array<uint8_t, 4000>>& part,
                   const std::vector<std::array<uint8_t, 4000>>& whole) {
  size_t at = 0;
  for (const auto& screen : part) {
    while (at < whole.size() && whole[at] != screen) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

// With snow checking off the windows' rows are copied straight to the screen,
// and each side of an animation's ring and each column of a redraw is stored
// in one pass; with it on every cell goes its own way. Both must leave the same screens and buffers
// and tell the observer of the same writes.
TEST(AnimationPaths, SnowCheckingChangesNeitherScreensNorWrites) {
  struct Run {
    platform::HeadlessMachine pc;
    Vendaris w{pc.platform()};
    std::unique_ptr<WriteLog> log;
    std::vector<std::vector<Cell>> buffers;

    explicit Run(uint8_t snow) {
      pc.crt().check_snow = snow;
      uint8_t* mem = pc.video().Active();
      for (int i = 0; i < 2000; ++i) {
        mem[2 * i] = static_cast<uint8_t>('a' + i % 26);
        mem[2 * i + 1] = static_cast<uint8_t>(16 + i % 7);
      }
      log = std::make_unique<WriteLog>(pc.video());
      auto fill = [&](uint8_t seed) {
        WindowRecord* win = w.current();
        for (int row = 1; row <= win->height; ++row)
          for (int col = 1; col <= win->width; ++col)
            w.PutCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row),
                      static_cast<uint8_t>('0' + (col * seed + 3 * row) % 40),
                      static_cast<uint8_t>(0x30 + (col + row + seed) % 5));
      };
      w.SelectWindow(1);
      w.OpenWindow(1, 1, 80, 25, 3, 1);
      fill(1);
      ExplodeWindow(w, 0);
      w.SelectWindow(2);
      w.OpenWindow(10, 10, 50, 15, 2, 5);
      fill(2);
      DrawFrame(w, 1, 1, 40, 5, 1, 196);
      SetShadow(w, 0, 15);
      ExplodeWindow(w, 0);
      for (int step = 1; step <= 12; ++step)
        w.MoveWindow(static_cast<uint8_t>(10 + 3 * step), static_cast<uint8_t>(10 - step % 9));
      w.MoveWindow(79, 1);  // refused: off the screen
      w.OpenWindow(5, 3, 14, 7, 4, 15);
      fill(3);
      ExplodeWindow(w, 205);
      w.ShowText(8, 4, "cut at the edge");
      w.RefreshWindow(2);
      w.HideWindow();
      w.ShowWindow();
      ImplodeWindow(w, 32);
      w.OpenWindow(30, 12, 31, 20, 1, 14);  // two columns: no growth
      ExplodeWindow(w, 196);
      ImplodeWindow(w, 196);
      w.SelectWindow(3);
      w.OpenWindow(1, 1, 80, 25, 1, 15);
      fill(4);
      w.ShowWindow();
      pc.crt().Window(30, 5, 60, 20);  // a text window that cuts the redraw
      w.RefreshWindow(0);
      ImplodeWindow(w, 205);
      w.SelectWindow(2);
      w.RemoveWindow();
      w.SelectWindow(1);
      ImplodeWindow(w, 196);
      for (uint8_t slot = 1; slot <= 3; ++slot) {
        w.SelectWindow(slot);
        if (WindowRecord* win = w.current()) {
          buffers.push_back(win->content);
          buffers.push_back(win->background);
        }
      }
    }
  };
  Run plain(0), checked(1);
  EXPECT_TRUE(plain.pc.Screen() == checked.pc.Screen());
  EXPECT_EQ(std::memcmp(plain.pc.video().Active(), checked.pc.video().Active(), 4000), 0);
  EXPECT_EQ(plain.buffers, checked.buffers);
  EXPECT_EQ(plain.pc.video().write_calls(), checked.pc.video().write_calls());
  EXPECT_EQ(plain.log->writes_, checked.log->writes_);
  EXPECT_EQ(plain.log->cells_, checked.log->cells_);
  EXPECT_EQ(plain.log->cursor_moves, checked.log->cursor_moves);
  EXPECT_GT(plain.log->writes_[static_cast<size_t>(platform::VideoWrite::Positioned)], 4000u);
  // Fewer screens are seen without snow checking (a side at a time), but
  // every one of them is seen with it too, in the same order.
  EXPECT_LT(plain.log->screens.size(), checked.log->screens.size());
  EXPECT_TRUE(InOrderWithin(plain.log->screens, checked.log->screens));
  EXPECT_GT(checked.pc.video().port_reads(), 0u);
  EXPECT_EQ(plain.pc.video().port_reads(), 0u);
}

// The animations' frames are DrawFrame's, side by side in one pass each:
// the same screen and buffers for frames inside the window, across its edges
// and inverted, drawn and erased, from either buffer.
TEST(AnimationFrames, DrawTheSameAsDrawFrame) {
  struct Rect {
    uint8_t x1, y1, x2, y2;
  };
  const Rect rects[] = {{1, 1, 10, 6},  {3, 2, 8, 5},  {0, 0, 12, 9}, {5, 4, 14, 8},
                        {4, 4, 3, 3},   {7, 2, 7, 6},  {2, 9, 9, 9},  {9, 3, 2, 5},
                        {12, 1, 20, 4}, {1, 0, 10, 0}, {6, 6, 6, 6}};
  for (const Rect& r : rects) {
    for (const uint8_t style : {uint8_t{0}, uint8_t{196}, uint8_t{32}}) {
      for (const OutputMode mode : {OutputMode{0}, OutputMode{1}}) {
        for (const bool from_background : {false, true}) {
          auto run = [&](bool animation) {
            platform::HeadlessMachine pc;
            Vendaris w{pc.platform()};
            uint8_t* mem = pc.video().Active();
            for (int i = 0; i < 2000; ++i) {
              mem[2 * i] = static_cast<uint8_t>('a' + i % 26);
              mem[2 * i + 1] = static_cast<uint8_t>(16 + i % 7);
            }
            w.OpenWindow(31, 11, 40, 16, 1, 14);  // 10 x 6
            for (uint8_t row = 1; row <= 6; ++row)
              for (uint8_t col = 1; col <= 10; ++col)
                w.PutCell(col, row, static_cast<uint8_t>('0' + col + row), 0x30);
            w.frames_from_background = from_background;
            if (animation) {
              DrawAnimationFrame(w, r.x1, r.y1, r.x2, r.y2, mode, style);
            } else {
              DrawFrame(w, r.x1, r.y1, r.x2, r.y2, mode, style);
            }
            std::vector<uint8_t> state(mem, mem + 4000);
            for (const Cell& c : w.current()->content) state.insert(state.end(), {c.ch, c.attr});
            state.push_back(static_cast<uint8_t>(pc.video().write_calls()));
            return state;
          };
          EXPECT_EQ(run(true), run(false))
              << int{r.x1} << "," << int{r.y1} << "-" << int{r.x2} << "," << int{r.y2} << " style "
              << int{style} << " mode " << int{mode} << " from background " << from_background;
        }
      }
    }
  }
}

struct ImplodeCase {
  int width, height;
};
void PrintTo(const ImplodeCase& k, std::ostream* os) { *os << k.width << " x " << k.height; }

class ImplodeSizes : public AnimationTest, public ::testing::WithParamInterface<ImplodeCase> {};

TEST_P(ImplodeSizes, LeavesTheBackgroundAndThePreviousWindowCurrent) {
  const ImplodeCase& k = GetParam();
  FillScreenPattern();
  const auto background = ScreenBytes();
  w.OpenWindow(1, 1, 80, 25, 3, 14);  // the slot's first window, never shown
  const WindowRecord* first = w.current();
  const int x = k.width == 80 ? 1 : 5, y = k.height == 25 ? 1 : 4;
  w.OpenWindow(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
               static_cast<uint8_t>(x + k.width - 1), static_cast<uint8_t>(y + k.height - 1), 1,
               15);
  FillContentPattern();
  w.ShowWindow();
  ScreenRecorder rec(pc.video());
  ImplodeWindow(w, '#');

  EXPECT_EQ(ScreenBytes(), background);
  EXPECT_EQ(w.windows_in_slot(1), 1u);
  EXPECT_EQ(w.current(), first);
  EXPECT_EQ(w.attr(), 3 * 16 + 14);
  EXPECT_FALSE(w.frames_from_background);
  bool frame_seen = false;
  for (const auto& change : rec.changes()) frame_seen |= change.ch == '#';
  EXPECT_EQ(frame_seen, k.width > 1 && k.height > 1)
      << "a window one cell wide or high is only put back";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImplodeSizes,
                         ::testing::Values(ImplodeCase{10, 5}, ImplodeCase{41, 6},
                                           ImplodeCase{80, 25}, ImplodeCase{3, 3},
                                           ImplodeCase{2, 2}, ImplodeCase{1, 1}, ImplodeCase{1, 7},
                                           ImplodeCase{7, 1}));

TEST_F(AnimationTest, ImplodeOnOneCellOnlyErasesIt) {
  FillScreenPattern();
  const Cell under = Screen(40, 12);
  w.OpenWindow(40, 12, 40, 12, 1, 15);
  w.PutCell(1, 1, 'Z', 31);
  w.ShowWindow();
  ScreenRecorder rec(pc.video());
  ImplodeWindow(w, 205);
  ASSERT_FALSE(rec.changes().empty());
  EXPECT_EQ(rec.changes().front().write, 1u) << "the first write already puts the cell back";
  EXPECT_EQ(rec.At(40, 12, 1), under);
  EXPECT_EQ(w.windows_in_slot(1), 0u);
}

}  // namespace
}  // namespace vp

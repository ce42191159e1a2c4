// Lines with junctions: the junction each combination of neighbours gets,
// derived from the shapes of the box-drawing glyphs; the end cells and the
// writes they make; lines meeting a frame; the documented examples.
#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <vendaris/platform/cp866.h>
#include "drawing_fixture.h"

namespace vp {
namespace {

using testing_support::DrawingTest;
using testing_support::ScreenRecorder;

// The arms of a glyph: 0 none, 1 single, 2 double.
struct Arms {
  int up = 0, right = 0, down = 0, left = 0;
  friend bool operator==(const Arms&, const Arms&) = default;
};

// The box-drawing glyphs by their shape, independent of any code numbers.
struct GlyphShape {
  char32_t glyph;
  Arms arms;
};
constexpr GlyphShape kShapes[] = {
    {U'│', {1, 0, 1, 0}}, {U'┤', {1, 0, 1, 1}}, {U'╡', {1, 0, 1, 2}}, {U'╢', {2, 0, 2, 1}},
    {U'╖', {0, 0, 2, 1}}, {U'╕', {0, 0, 1, 2}}, {U'╣', {2, 0, 2, 2}}, {U'║', {2, 0, 2, 0}},
    {U'╗', {0, 0, 2, 2}}, {U'╝', {2, 0, 0, 2}}, {U'╜', {2, 0, 0, 1}}, {U'╛', {1, 0, 0, 2}},
    {U'┐', {0, 0, 1, 1}}, {U'└', {1, 1, 0, 0}}, {U'┴', {1, 1, 0, 1}}, {U'┬', {0, 1, 1, 1}},
    {U'├', {1, 1, 1, 0}}, {U'─', {0, 1, 0, 1}}, {U'┼', {1, 1, 1, 1}}, {U'╞', {1, 2, 1, 0}},
    {U'╟', {2, 1, 2, 0}}, {U'╚', {2, 2, 0, 0}}, {U'╔', {0, 2, 2, 0}}, {U'╩', {2, 2, 0, 2}},
    {U'╦', {0, 2, 2, 2}}, {U'╠', {2, 2, 2, 0}}, {U'═', {0, 2, 0, 2}}, {U'╬', {2, 2, 2, 2}},
    {U'╧', {1, 2, 0, 2}}, {U'╨', {2, 1, 0, 1}}, {U'╤', {0, 2, 1, 2}}, {U'╥', {0, 1, 2, 1}},
    {U'╙', {2, 1, 0, 0}}, {U'╘', {1, 2, 0, 0}}, {U'╒', {0, 2, 1, 0}}, {U'╓', {0, 1, 2, 0}},
    {U'╫', {2, 1, 2, 1}}, {U'╪', {1, 2, 1, 2}}, {U'┘', {1, 0, 0, 1}}, {U'┌', {0, 1, 1, 0}},
};

// The arms of the glyph a code shows; none for every other character.
Arms ArmsOf(uint8_t code) {
  static const std::array<Arms, 256> by_code = [] {
    std::array<Arms, 256> t{};
    for (size_t c = 0; c < t.size(); ++c)
      for (const GlyphShape& s : kShapes)
        if (kCp866Glyphs[c] == s.glyph) t[c] = s.arms;
    return t;
  }();
  return by_code[code];
}

// The one code whose glyph has exactly these arms.
std::optional<uint8_t> CodeWith(const Arms& arms) {
  std::optional<uint8_t> found;
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    if (ArmsOf(code) == arms && arms != Arms{}) {
      if (found) return std::nullopt;
      found = code;
    }
  }
  return found;
}

std::string Glyph(uint8_t code) { return Cp866ToUtf8(std::string(1, static_cast<char>(code))); }

// The line characters that get junctions.
constexpr uint8_t kLineChars[] = {179, 186, 196, 205};

bool IsVertical(uint8_t line) { return ArmsOf(line).up != 0; }

// The junction a line cell takes from its two neighbours across the line's
// axis: `first` is the left neighbour's right arm (vertical line) or the lower
// neighbour's upward arm (horizontal line); `second` the right neighbour's left
// arm or the upper neighbour's downward arm. The axis keeps the line's weight,
// each joining arm takes the weight of the neighbour tested last.
std::optional<Arms> JunctionArms(uint8_t line, int first, int second) {
  if (first == 0 && second == 0) return std::nullopt;
  const int weight = second != 0 ? second : first;
  const Arms own = ArmsOf(line);
  Arms a = own;
  if (IsVertical(line)) {
    a.left = first != 0 ? weight : 0;
    a.right = second != 0 ? weight : 0;
  } else {
    a.down = first != 0 ? weight : 0;
    a.up = second != 0 ? weight : 0;
  }
  return a;
}

// A 20 x 20 window at the top-left of the screen, drawn on in mode 1.
class LineTest : public DrawingTest {
 protected:
  void SetUp() override { w.OpenWindow(1, 1, 20, 20, 0, 7); }
  void Put(int col, int row, uint8_t ch) {
    w.PutCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row), ch, 7);
  }
  uint8_t At(int col, int row) { return Content(col, row).ch; }
};

TEST(GlyphShapes, DescribeEveryLineDrawingCode) {
  for (int c = 179; c <= 218; ++c) EXPECT_NE(ArmsOf(static_cast<uint8_t>(c)), Arms{}) << c;
  for (int c : {176, 177, 178, 219, 223, 32, int{'A'}})
    EXPECT_EQ(ArmsOf(static_cast<uint8_t>(c)), Arms{}) << c;
}

// The middle cell of a three-cell line, with the neighbours across its axis
// set to every pair of line-drawing characters (and a few others), and each
// neighbour alone set to every code.
TEST_F(LineTest, JunctionFollowsTheArmsOfTheNeighbours) {
  std::vector<uint8_t> pair_codes = {32, 'A', 176, 219, 223};
  for (int c = 179; c <= 218; ++c) pair_codes.push_back(static_cast<uint8_t>(c));
  std::vector<std::pair<uint8_t, uint8_t>> combos;
  for (uint8_t a : pair_codes)
    for (uint8_t b : pair_codes) combos.emplace_back(a, b);
  for (int c = 0; c < 256; ++c) {
    combos.emplace_back(static_cast<uint8_t>(c), 32);
    combos.emplace_back(32, static_cast<uint8_t>(c));
  }

  std::vector<std::string> failures;
  for (uint8_t line : kLineChars) {
    const bool vertical = IsVertical(line);
    for (const auto& [n1, n2] : combos) {
      // Line cells (10, 9..11) or (9..11, 10); neighbours of (10, 10).
      for (int k = 9; k <= 11; ++k) {
        if (vertical)
          Put(10, k, 32);
        else
          Put(k, 10, 32);
      }
      int first_arm, second_arm;
      if (vertical) {
        Put(9, 10, n1);
        Put(11, 10, n2);
        first_arm = ArmsOf(n1).right;
        second_arm = ArmsOf(n2).left;
        DrawVerticalLine(w, 10, 9, 11, 0, 1, line);
      } else {
        Put(10, 11, n1);
        Put(10, 9, n2);
        first_arm = ArmsOf(n1).up;
        second_arm = ArmsOf(n2).down;
        DrawHorizontalLine(w, 10, 9, 11, 0, 1, line);
      }
      const auto arms = JunctionArms(line, first_arm, second_arm);
      const std::optional<uint8_t> want = arms ? CodeWith(*arms) : line;
      const uint8_t got = At(10, 10);
      const bool neighbours_kept =
          vertical ? At(9, 10) == n1 && At(11, 10) == n2 : At(10, 11) == n1 && At(10, 9) == n2;
      if (!want || got != *want || !neighbours_kept) {
        std::ostringstream os;
        os << "line " << Glyph(line) << " neighbours " << int{n1} << "," << int{n2} << ": got "
           << Glyph(got) << (want ? " want " + Glyph(*want) : " no glyph fits")
           << (neighbours_kept ? "" : " (a neighbour changed)");
        failures.push_back(os.str());
      }
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " wrong, first: " << failures.front();
}

// A one-cell line is an end cell on both sides: with neighbours on all four
// sides, the arm of the axis stays only towards a neighbour that joins it, or
// when nothing joins on either side, towards the drawing direction.
TEST_F(LineTest, EndCellDropsTheArmWhereNothingJoins) {
  const uint8_t codes[] = {32, 'A', 179, 186, 196, 205, 197, 206, 215, 216, 218, 188};
  std::vector<std::string> failures;
  for (uint8_t line : kLineChars) {
    const bool vertical = IsVertical(line);
    const int own = vertical ? ArmsOf(line).up : ArmsOf(line).left;
    for (uint8_t direction : {uint8_t{0}, uint8_t{1}})
      for (uint8_t left : codes)
        for (uint8_t right : codes)
          for (uint8_t above : codes)
            for (uint8_t below : codes) {
              Put(10, 10, 32);
              Put(9, 10, left);
              Put(11, 10, right);
              Put(10, 9, above);
              Put(10, 11, below);
              std::optional<Arms> arms;
              if (vertical) {
                DrawVerticalLine(w, 10, 10, 10, direction, 1, line);
                arms = JunctionArms(line, ArmsOf(left).right, ArmsOf(right).left);
                if (arms) {
                  const bool up = ArmsOf(above).down != 0, down = ArmsOf(below).up != 0;
                  arms->up = up || (!down && direction == 1) ? own : 0;
                  arms->down = down || (!up && direction == 0) ? own : 0;
                }
              } else {
                DrawHorizontalLine(w, 10, 10, 10, direction, 1, line);
                arms = JunctionArms(line, ArmsOf(below).up, ArmsOf(above).down);
                if (arms) {
                  const bool l = ArmsOf(left).right != 0, r = ArmsOf(right).left != 0;
                  arms->left = l || (!r && direction == 1) ? own : 0;
                  arms->right = r || (!l && direction == 0) ? own : 0;
                }
              }
              const std::optional<uint8_t> want = arms ? CodeWith(*arms) : line;
              const uint8_t got = At(10, 10);
              if (!want || got != *want) {
                std::ostringstream os;
                os << "line " << Glyph(line) << " direction " << int{direction} << " left "
                   << Glyph(left) << " right " << Glyph(right) << " above " << Glyph(above)
                   << " below " << Glyph(below) << ": got " << Glyph(got)
                   << (want ? " want " + Glyph(*want) : " no glyph fits");
                failures.push_back(os.str());
              }
            }
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " wrong, first: " << failures.front();
}

// Which writes reach the screen at an end cell, in order.
TEST_F(DrawingTest, EndCellWritesEachStepToTheScreen) {
  struct Case {
    uint8_t direction;
    unsigned first_write;            // the end cell's first write
    std::vector<const char*> steps;  // (20, 3) after each of its writes
    unsigned total;
  };
  for (const Case& c : {Case{0, 1, {"┼", "┴", "┬", "┬"}, 11}, Case{1, 8, {"┼", "┬"}, 9}}) {
    w.OpenWindow(1, 1, 80, 25, 0, 7);
    DrawHorizontalLine(w, 3, 10, 30, 0, 2, 196);
    ScreenRecorder rec(pc.video());
    DrawVerticalLine(w, 20, 3, 10, c.direction, 2, 179);
    for (size_t k = 0; k < c.steps.size(); ++k)
      EXPECT_EQ(Glyph(rec.At(20, 3, c.first_write + static_cast<unsigned>(k)).ch), c.steps[k])
          << "direction " << int{c.direction} << " step " << k;
    EXPECT_EQ(rec.writes(), c.total) << "direction " << int{c.direction};
    EXPECT_EQ(Glyph(Content(20, 3).ch), "┬");
    for (int row = 4; row <= 10; ++row) EXPECT_EQ(Content(20, row).ch, 179) << row;
    w.CloseWindow();
  }
}

TEST_F(DrawingTest, BufferOnlyLineWritesNothingToTheScreen) {
  w.OpenWindow(1, 1, 80, 25, 0, 7);
  DrawHorizontalLine(w, 3, 10, 30, 0, 1, 196);
  ScreenRecorder rec(pc.video());
  DrawVerticalLine(w, 20, 3, 10, 0, 1, 179);
  EXPECT_EQ(rec.writes(), 0u);
  EXPECT_EQ(Glyph(Content(20, 3).ch), "┬");
}

struct Line {
  bool vertical;
  uint8_t at, from, to, direction, ch;
};
struct Expect {
  int col, row;
  std::string glyphs;  // UTF-8, one glyph per cell
  bool down = false;   // the glyphs run down the column instead of along the row
};
struct Example {
  const char* name;
  std::vector<Line> before;
  Line line;
  std::vector<Expect> expect;
};
void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

constexpr bool V = true, H = false;

std::string Repeat(const char* glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

const std::vector<Example> kExamples = {
    {"single_across_double",
     {{H, 5, 1, 20, 0, 205}},
     {V, 10, 1, 10, 0, 179},
     {{9, 5, "═╪═"}, {10, 1, "││││╪│││││", true}}},
    {"double_across_single", {{H, 5, 1, 20, 0, 196}}, {V, 10, 1, 10, 0, 186}, {{9, 5, "─╫─"}}},
    {"single_across_single", {{H, 5, 1, 20, 0, 196}}, {V, 10, 1, 10, 0, 179}, {{9, 5, "─┼─"}}},
    {"double_across_double", {{H, 5, 1, 20, 0, 205}}, {V, 10, 1, 10, 0, 186}, {{9, 5, "═╬═"}}},
    {"tee_at_the_start",
     {{H, 3, 10, 30, 0, 196}},
     {V, 20, 3, 10, 0, 179},
     {{19, 3, "─┬─"}, {20, 4, "│││││││ ", true}}},
    {"tee_at_the_start_drawn_upwards",
     {{H, 3, 10, 30, 0, 196}},
     {V, 20, 3, 10, 1, 179},
     {{19, 3, "─┬─"}, {20, 4, "│││││││ ", true}}},
    {"corner_at_the_end_of_a_line",
     {{H, 5, 1, 10, 0, 196}},
     {V, 10, 5, 15, 0, 179},
     {{9, 5, "─┐ "}, {10, 6, "│", true}}},
    {"tee_onto_a_double_line",
     {{V, 40, 1, 20, 0, 186}},
     {H, 10, 10, 40, 0, 196},
     {{10, 10, Repeat("─", 30) + "╢ "}, {40, 9, "║╢║", true}}},
    {"one_cell_short_forms_no_junction",
     {{V, 40, 1, 20, 0, 179}},
     {H, 10, 10, 39, 0, 196},
     {{38, 10, "──│"}, {40, 9, "│││", true}}},
    {"start_cell_before_the_rest_of_the_line",
     {{H, 5, 10, 30, 0, 196}, {V, 20, 1, 4, 0, 179}},
     {V, 20, 5, 10, 0, 179},
     {{19, 5, "─┴─"}}},
    {"start_cell_after_the_rest_of_the_line",
     {{H, 5, 10, 30, 0, 196}, {V, 20, 1, 4, 0, 179}},
     {V, 20, 5, 10, 1, 179},
     {{19, 5, "─┼─"}}},
    {"one_cell_line_downwards", {{H, 5, 10, 30, 0, 196}}, {V, 20, 5, 5, 0, 179}, {{19, 5, "─┬─"}}},
    {"one_cell_line_upwards", {{H, 5, 10, 30, 0, 196}}, {V, 20, 5, 5, 1, 179}, {{19, 5, "─┴─"}}},
    {"mixed_weights_left_double",
     {{H, 5, 1, 10, 0, 205}, {H, 5, 12, 20, 0, 196}},
     {V, 11, 1, 10, 0, 179},
     {{10, 5, "═┼─"}}},
    {"mixed_weights_right_double",
     {{H, 5, 1, 10, 0, 196}, {H, 5, 12, 20, 0, 205}},
     {V, 11, 1, 10, 0, 179},
     {{10, 5, "─╪═"}}},
    {"mixed_weights_double_above",
     {{V, 10, 1, 4, 0, 186}, {V, 10, 6, 9, 0, 179}},
     {H, 5, 1, 20, 0, 196},
     {{10, 4, "║╫│", true}}},
    {"mixed_weights_double_below",
     {{V, 10, 1, 4, 0, 179}, {V, 10, 6, 9, 0, 186}},
     {H, 5, 1, 20, 0, 196},
     {{10, 4, "│┼║", true}}},
    {"block_line_plain",
     {{H, 5, 10, 30, 0, 196}},
     {V, 20, 1, 10, 0, 219},
     {{20, 1, "██████████", true}, {19, 5, "─█─"}}},
    {"horizontal_character_on_a_vertical_line",
     {{H, 5, 10, 30, 0, 196}},
     {V, 20, 1, 10, 0, 196},
     {{20, 1, "──────────", true}}},
    {"vertical_character_on_a_horizontal_line",
     {{V, 20, 1, 10, 0, 179}},
     {H, 5, 10, 30, 0, 179},
     {{10, 5, Repeat("│", 21)}, {20, 4, "│││", true}}},
    {"direction_other_than_0_and_1",
     {{H, 5, 10, 30, 0, 196}},
     {V, 20, 1, 10, 2, 179},
     {{20, 4, " ─ ", true}}},
    {"start_beyond_the_end_vertical",
     {{H, 5, 10, 30, 0, 196}},
     {V, 20, 10, 1, 0, 179},
     {{20, 4, " ─ ", true}}},
    {"start_beyond_the_end_horizontal", {}, {H, 5, 30, 10, 0, 196}, {{10, 5, Repeat(" ", 21)}}},
};

void DrawLine(Vendaris& w, const Line& l, OutputMode mode) {
  if (l.vertical)
    DrawVerticalLine(w, l.at, l.from, l.to, l.direction, mode, l.ch);
  else
    DrawHorizontalLine(w, l.at, l.from, l.to, l.direction, mode, l.ch);
}

class LineExamples : public DrawingTest, public ::testing::WithParamInterface<Example> {};

TEST_P(LineExamples, BufferAndScreenShowTheJunctions) {
  const Example& e = GetParam();
  w.OpenWindow(1, 1, 80, 25, 0, 7);
  for (const Line& l : e.before) DrawLine(w, l, 2);
  DrawLine(w, e.line, 2);
  for (const Expect& x : e.expect) {
    std::string content, screen;
    const size_t n = Utf8ToCp866(x.glyphs).size();
    for (size_t k = 0; k < n; ++k) {
      const int col = x.col + (x.down ? 0 : static_cast<int>(k));
      const int row = x.row + (x.down ? static_cast<int>(k) : 0);
      content += static_cast<char>(Content(col, row).ch);
      screen += static_cast<char>(pc.Char(col, row));
    }
    EXPECT_EQ(Cp866ToUtf8(content), x.glyphs) << "content at " << x.col << "," << x.row;
    EXPECT_EQ(Cp866ToUtf8(screen), x.glyphs) << "screen at " << x.col << "," << x.row;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, LineExamples, ::testing::ValuesIn(kExamples),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DrawingTest, LinesJoinAFrameDrawnIntoTheWindow) {
  w.OpenWindow(11, 3, 50, 20, 1, 14);  // 40 x 18
  DrawFrame(w, 1, 1, 40, 18, 1, 205);
  w.ShowWindow();
  DrawHorizontalLine(w, 5, 1, 30, 0, 2, 196);
  DrawHorizontalLine(w, 8, 1, 40, 0, 2, 196);
  DrawVerticalLine(w, 10, 1, 18, 0, 2, 179);
  DrawVerticalLine(w, 20, 1, 18, 0, 2, 186);

  struct Want {
    int col, row;
    const char* glyph;
  };
  for (const Want& x :
       {Want{1, 5, "╟"}, Want{30, 5, "─"}, Want{1, 8, "╟"}, Want{40, 8, "╢"}, Want{10, 1, "╤"},
        Want{10, 18, "╧"}, Want{10, 5, "┼"}, Want{10, 8, "┼"}, Want{20, 1, "╦"}, Want{20, 18, "╩"},
        Want{20, 5, "╫"}, Want{1, 1, "╔"}, Want{40, 18, "╝"}}) {
    EXPECT_EQ(Glyph(Content(x.col, x.row).ch), x.glyph) << x.col << "," << x.row;
    EXPECT_EQ(Glyph(pc.Char(10 + x.col, 2 + x.row)), x.glyph) << "screen " << x.col << "," << x.row;
  }
}

TEST_F(DrawingTest, NeighboursOutsideTheWindowNeverJoin) {
  FillScreen(196, 7);  // lines all round the window, on the screen and in its background
  w.OpenWindow(21, 5, 40, 15, 0, 7);  // 20 x 11
  // The cells next to the window's edges in the buffer's row order: just
  // before column 1 of row 5, and just after column 20 of row 5.
  w.PutCell(20, 4, 196, 7);
  w.PutCell(1, 6, 196, 7);
  DrawVerticalLine(w, 1, 5, 5, 0, 2, 186);
  DrawVerticalLine(w, 20, 5, 5, 0, 2, 186);
  EXPECT_EQ(Glyph(Content(1, 5).ch), "║");
  EXPECT_EQ(Glyph(Content(20, 5).ch), "║");
  EXPECT_EQ(Glyph(pc.Char(21, 9)), "║") << "the screen around the window plays no part";
  // Nothing lies above row 1 or below the last row either.
  DrawHorizontalLine(w, 1, 2, 19, 0, 2, 205);
  DrawHorizontalLine(w, 11, 2, 19, 0, 2, 205);
  EXPECT_EQ(Glyph(Content(2, 1).ch), "═");
  EXPECT_EQ(Glyph(Content(10, 1).ch), "═");
  EXPECT_EQ(Glyph(Content(10, 11).ch), "═");
}

TEST_F(DrawingTest, ScreenOnlyLinesAreNotJoinedLater) {
  w.OpenWindow(1, 1, 80, 25, 0, 7);
  DrawHorizontalLine(w, 5, 10, 30, 0, 2, 196);
  DrawVerticalLine(w, 20, 1, 10, 0, 0, 179);  // screen only
  EXPECT_EQ(Glyph(pc.Char(20, 5)), "┼") << "the junction shows on the screen";
  EXPECT_EQ(Glyph(Content(20, 5).ch), "─") << "the buffer keeps the older line";
  EXPECT_EQ(Content(20, 4).ch, 32);
  DrawHorizontalLine(w, 8, 10, 30, 0, 2, 196);
  EXPECT_EQ(Glyph(Content(20, 8).ch), "─");
  EXPECT_EQ(Glyph(pc.Char(20, 8)), "─");
}

TEST_F(DrawingTest, JunctionsTakeTheCurrentAttribute) {
  w.OpenWindow(1, 1, 80, 25, 0, 7);
  w.SetInk(4);
  DrawHorizontalLine(w, 5, 10, 30, 0, 2, 196);
  w.SetInk(14);
  w.SetPaper(1);
  DrawVerticalLine(w, 20, 1, 10, 0, 2, 179);
  EXPECT_EQ(Content(20, 5), (Cell{197, 1 * 16 + 14}));
  EXPECT_EQ(Screen(20, 5), (Cell{197, 1 * 16 + 14}));
  EXPECT_EQ(Content(19, 5), (Cell{196, 4}));
  EXPECT_EQ(Content(21, 5), (Cell{196, 4}));
}

}  // namespace
}  // namespace vp

// Lines that join the lines already in the current window's content buffer:
// each cell of a new single or double line looks at its four neighbours and
// takes the cross, tee or corner that meets them.
#include <array>
#include <string>
#include <utility>

#include <vendaris/drawing/drawing.h>
#include <vendaris/windows/internal/checking.h>

namespace vp {

namespace {

enum Side : uint8_t { kLeft, kRight, kAbove, kBelow };

// The characters that join a cell from each side: those whose arm pointing
// towards the cell is single (index 0) or double (index 1).
constexpr std::array<std::array<std::array<uint8_t, 13>, 2>, 4> kJoining = {{
    // left neighbour: right arm
    {{{192, 193, 194, 195, 196, 197, 199, 208, 210, 211, 214, 215, 218},
      {198, 200, 201, 202, 203, 204, 205, 206, 207, 209, 212, 213, 216}}},
    // right neighbour: left arm
    {{{180, 182, 183, 189, 191, 193, 194, 196, 197, 208, 210, 215, 217},
      {181, 184, 185, 187, 188, 190, 202, 203, 205, 206, 207, 209, 216}}},
    // neighbour above: downward arm
    {{{179, 180, 181, 184, 191, 194, 195, 197, 198, 209, 213, 216, 218},
      {182, 183, 185, 186, 187, 199, 201, 203, 204, 206, 210, 214, 215}}},
    // neighbour below: upward arm
    {{{179, 180, 181, 190, 192, 193, 195, 197, 198, 207, 212, 216, 217},
      {182, 185, 186, 188, 189, 199, 200, 202, 204, 206, 208, 211, 215}}},
}};

// A junction and its two variants for an end cell. On a vertical line the
// variants drop the downward and the upward arm; on a horizontal line the left
// and the right arm.
struct Junction {
  uint8_t junction, without_first, without_second;
};

// Which neighbours join: both, only the one tested first (left on a vertical
// line, below on a horizontal one), or only the one tested second.
enum Joined : uint8_t { kBoth, kFirstOnly, kSecondOnly };

struct LineJunctions {
  uint8_t line;
  std::array<std::array<Junction, 2>, 3> rows;  // [Joined][weight - 1]
};

constexpr std::array<LineJunctions, 4> kJunctions = {{
    {179,
     {{{{{197, 193, 194}, {216, 207, 209}}},
       {{{180, 217, 191}, {181, 190, 184}}},
       {{{195, 192, 218}, {198, 212, 213}}}}}},
    {186,
     {{{{{215, 208, 210}, {206, 202, 203}}},
       {{{182, 189, 183}, {185, 188, 187}}},
       {{{199, 211, 214}, {204, 200, 201}}}}}},
    {196,
     {{{{{197, 195, 180}, {215, 199, 182}}},
       {{{194, 218, 191}, {210, 214, 183}}},
       {{{193, 192, 217}, {208, 211, 189}}}}}},
    {205,
     {{{{{216, 198, 181}, {206, 204, 185}}},
       {{{209, 213, 184}, {203, 201, 187}}},
       {{{207, 212, 190}, {202, 200, 188}}}}}},
}};

const LineJunctions* JunctionsOf(uint8_t ch) {
  for (const LineJunctions& j : kJunctions)
    if (j.line == ch) return &j;
  return nullptr;
}

// Direction codes of the cells of a line.
constexpr uint8_t kDown = 1, kRightwards = 2, kUp = 3, kLeftwards = 4;

// Draws one cell of a line; holds the weight of the last neighbour that joined.
class LineCell {
 public:
  LineCell(Vendaris& w, int col, int row, uint8_t code, OutputMode mode)
      : w_(w), col_(col), row_(row), code_(code), mode_(mode) {}

  void Draw(uint8_t ch, bool is_end) {
    const bool vertical = ch == 179 || ch == 186;
    const bool horizontal = ch == 196 || ch == 205;
    const bool along_vertical = code_ == kDown || code_ == kUp;
    const bool along_horizontal = code_ == kRightwards || code_ == kLeftwards;
    if (!(vertical && along_vertical) && !(horizontal && along_horizontal)) {
      Write(ch);
      return;
    }
    const bool first = vertical ? Joins(kLeft) : Joins(kBelow);
    const bool second = vertical ? Joins(kRight) : Joins(kAbove);
    if (!first && !second) {
      Write(ch);
      return;
    }
    const Joined joined = first && second ? kBoth : first ? kFirstOnly : kSecondOnly;
    const Junction& j = JunctionsOf(ch)->rows[joined][weight_ - 1];
    Write(j.junction);
    if (!is_end) return;
    if (vertical)
      FixEnd(kBelow, kAbove, j, code_ == kDown);
    else
      FixEnd(kLeft, kRight, j, code_ == kLeftwards);
  }

 private:
  // The neighbour on that side joins when it lies inside the window and its
  // character in the content buffer has an arm towards this cell.
  bool Joins(Side side) {
    int col = col_, row = row_;
    switch (side) {
      case kLeft:
        --col;
        break;
      case kRight:
        ++col;
        break;
      case kAbove:
        --row;
        break;
      case kBelow:
        ++row;
        break;
    }
    WindowRecord* win = w_.current();
    if (win == nullptr || win->ContentAt(col, row) == nullptr) return false;
    const uint8_t ch = w_.GetCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row)).ch;
    for (size_t weight = 1; weight <= 2; ++weight) {
      for (uint8_t c : kJoining[side][weight - 1]) {
        if (c == ch) {
          weight_ = weight;
          return true;
        }
      }
    }
    return false;
  }

  // At an end cell the arm of the line's axis goes where nothing joins: first
  // towards the side tested first (below on a vertical line, left on a
  // horizontal one), then towards the other. With nothing on either side one
  // arm stays: the first when alone_keeps_first, else the second. Each step
  // writes, so the screen sees every intermediate character.
  void FixEnd(Side first, Side second, const Junction& j, bool alone_keeps_first) {
    const bool first_joins = Joins(first);
    if (!first_joins) Write(j.without_first);
    const bool second_joins = Joins(second);
    if (!second_joins) Write(j.without_second);
    if (!first_joins && !second_joins)
      Write(alone_keeps_first ? j.without_second : j.without_first);
  }

  void Write(uint8_t ch) {
    DrawCell(w_, static_cast<uint8_t>(col_), static_cast<uint8_t>(row_), mode_, ch);
  }

  Vendaris& w_;
  int col_, row_;
  uint8_t code_;
  OutputMode mode_;
  size_t weight_ = 1;  // 1 single, 2 double
};

using Named = std::pair<const char*, Coord>;

// With checking on: a position that did not fit in 8 bits, a line whose ends
// are the wrong way round and a direction that draws nothing are reported.
void CheckLine(Vendaris& w, const char* call, Named across, Named first, Named last,
               uint8_t direction) {
  checking::CallCheck check(w.pc().checks, call);
  check.Pos(across.first, across.second).Pos(first.first, first.second);
  check.Pos(last.first, last.second).Num("direction", direction);
  if (first.second > last.second)
    check.Fault(std::string(first.first) + " > " + last.first + ": the line is not drawn");
  if (direction != line::kForward && direction != line::kBackward)
    check.Fault("the direction is neither 0 nor 1: the line is not drawn");
  check.Send();
}

}  // namespace

void DrawVerticalLine(Vendaris& w, Coord x, Coord y1, Coord y2, uint8_t direction, OutputMode mode,
                      uint8_t ch) {
  if (w.pc().checks.on()) [[unlikely]]
    CheckLine(w, "DrawVerticalLine", {"x", x}, {"y1", y1}, {"y2", y2}, direction);
  if (y1 > y2) return;
  if (direction == line::kForward) {
    for (int r = y1; r <= y2; ++r) LineCell(w, x, r, kDown, mode).Draw(ch, r == y1 || r == y2);
  } else if (direction == line::kBackward) {
    for (int r = y2; r >= y1; --r) LineCell(w, x, r, kUp, mode).Draw(ch, r == y1 || r == y2);
  }
}

void DrawHorizontalLine(Vendaris& w, Coord y, Coord x1, Coord x2, uint8_t direction,
                        OutputMode mode, uint8_t ch) {
  if (w.pc().checks.on()) [[unlikely]]
    CheckLine(w, "DrawHorizontalLine", {"y", y}, {"x1", x1}, {"x2", x2}, direction);
  if (x1 > x2) return;
  if (direction == line::kForward) {
    for (int c = x1; c <= x2; ++c)
      LineCell(w, c, y, kRightwards, mode).Draw(ch, c == x1 || c == x2);
  } else if (direction == line::kBackward) {
    for (int c = x2; c >= x1; --c) LineCell(w, c, y, kLeftwards, mode).Draw(ch, c == x1 || c == x2);
  }
}

}  // namespace vp

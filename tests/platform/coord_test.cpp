#include <vendaris/platform/checks.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace vp {
namespace {

enum { kColumn = 5 };
enum class Scoped : uint8_t { kOne = 1 };

// Every integer a caller computes, and an unscoped enumerator, becomes a
// position as the old 8-bit parameter took it; what was computed is kept.
TEST(Coord, TakesAnyIntegerInEightBitsAndKeepsTheValue) {
  struct Case {
    Coord coord;
    int wide;
    uint8_t taken;
    bool wraps;
  };
  const Case cases[] = {
      {1, 1, 1, false},
      {255, 255, 255, false},
      {256, 256, 0, true},
      {300L, 300, 44, true},
      {-1, -1, 255, true},
      {'x', 120, 120, false},
      {uint8_t{80}, 80, 80, false},
      {kColumn, 5, 5, false},
      {0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wide);
    EXPECT_EQ(c.coord.wide(), c.wide);
    EXPECT_EQ(static_cast<uint8_t>(c.coord), c.taken);
    EXPECT_EQ(c.coord.wraps(), c.wraps);
  }
  // Not a position: a scoped enumerator and a floating-point number.
  static_assert(!std::is_convertible_v<Scoped, Coord>);
  static_assert(!std::is_convertible_v<double, Coord>);
}

}  // namespace
}  // namespace vp

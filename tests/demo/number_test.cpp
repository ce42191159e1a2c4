// The whole-number conversion of the line drawing's prompts and the byte the
// prompts keep of it.
#include <gtest/gtest.h>

#include "demo/number.h"

namespace vp::demo {
namespace {

// Leading blanks are accepted but a trailing one is refused, and a sign goes before the dollar,
// not after it. Hexadecimal may fill all 32 bits, so $FFFFFFFF reads as -1.
TEST(ConvertNumber, AcceptsBlanksSignDecimalAndDollarHex) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
    // The low byte of value: -5 gives 256 - 5 = 251, and 300 gives 300 - 256 = 44. Refused texts
    // must yield value 0, hence byte 0 as well, so ok alone tells them from "0".
    uint8_t byte;
  } cases[] = {
      {"0", true, 0, 0},      {"7", true, 7, 7},      {"25", true, 25, 25},
      {"  12", true, 12, 12}, {"+3", true, 3, 3},     {"-5", true, -5, 251},
      {"$F", true, 15, 15},   {"$f", true, 15, 15},   {"$1A", true, 26, 26},
      {"-$1", true, -1, 255}, {"300", true, 300, 44}, {"$FFFFFFFF", true, -1, 255},
      {"", false, 0, 0},      {" ", false, 0, 0},     {"+", false, 0, 0},
      {"-", false, 0, 0},     {"$", false, 0, 0},     {"ab", false, 0, 0},
      {"1a", false, 0, 0},    {"12 ", false, 0, 0},   {"1 2", false, 0, 0},
      {"$G", false, 0, 0},    {"+-1", false, 0, 0},   {"0x1", false, 0, 0},
      {"1.5", false, 0, 0},   {"$-1", false, 0, 0},   {"99999999999", false, 0, 0},
  };
  for (const Case& c : cases) {
    const ConvertedNumber n = ConvertNumber(c.text);
    EXPECT_EQ(n.ok, c.ok) << '"' << c.text << '"';
    EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(LowByte(n.value), c.byte) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace vp::demo

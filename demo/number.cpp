/*
 * Turns a typed text into a 32-bit value in one pass from left to right, gathering the digits in
 * 64 bits so that the range can be checked before the value is narrowed.
 */
#include "demo/number.h"

namespace vp::demo {

ConvertedNumber ConvertNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return {};  // no digit

  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return {};
    }
    magnitude = magnitude * base + digit;
    // Stopping here keeps the next step, at most 2^32 * 16 + 15, well inside int64_t however long
    // the text is.
    if (magnitude > int64_t{1} << 32) return {};
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (base == 10 && (value < INT32_MIN || value > INT32_MAX)) return {};
  // A hexadecimal text names the 32 bits themselves: $FFFFFFFF is -1.
  if (base == 16 && (magnitude > 0xFFFFFFFFLL)) return {};
  // The mask also folds a signed hexadecimal text: -$1 becomes FFFFFFFFh and comes back as -1.
  return {true, static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFFLL))};
}

}  // namespace vp::demo

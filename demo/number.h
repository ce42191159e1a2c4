// The whole-number conversion of the line drawing's prompts.
#pragma once

#include <cstdint>
#include <string_view>

namespace vp::demo {

struct ConvertedNumber {
  bool ok = false;
  int32_t value = 0;  // 0 when the conversion failed
};

// Optional leading blanks, an optional sign "+" or "-", then decimal digits
// or "$" and hexadecimal digits, and nothing else. An empty text, a missing
// digit, any other character or a value beyond 32 bits fails.
ConvertedNumber ConvertNumber(std::string_view text);

// The low 8 bits of a converted value, as the prompts keep it.
inline uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace vp::demo

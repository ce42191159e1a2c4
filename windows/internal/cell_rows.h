// Row stores of the window package: runs of cells written in 16-byte pieces.
// A general memcpy or fill of a length unknown at compile time is compiled as
// a string instruction whose start-up costs more than a window row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vp::cell_rows {

// Copies `bytes` bytes (an even count) from `from` to `to`; the two do not overlap.
inline void Copy(uint8_t* to, const uint8_t* from, size_t bytes) {
  size_t at = 0;
  for (; at + 16 <= bytes; at += 16) std::memcpy(to + at, from + at, 16);
  for (; at + 2 <= bytes; at += 2) std::memcpy(to + at, from + at, 2);
}

// Stores `count` copies of the character and attribute pair (ch, attr) from `at` on.
inline void Fill(uint8_t* at, uint8_t ch, uint8_t attr, size_t count) {
  std::array<uint8_t, 16> pattern{};
  for (size_t i = 0; i < pattern.size(); i += 2) {
    pattern[i] = ch;
    pattern[i + 1] = attr;
  }
  const size_t bytes = 2 * count;
  size_t done = 0;
  for (; done + pattern.size() <= bytes; done += pattern.size())
    std::memcpy(at + done, pattern.data(), pattern.size());
  for (; done < bytes; done += 2) std::memcpy(at + done, pattern.data(), 2);
}

}  // namespace vp::cell_rows

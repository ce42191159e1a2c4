// Key codes of the PC keyboard as the packages see them: plain characters, and
// the extended codes that follow the 0 of a special key.
#pragma once

#include <vendaris/platform/config.h>

#include <cstdint>

namespace vp::keys {

// Plain characters.
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;

// Extended codes of special keys.
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kIns = 82;
inline constexpr uint8_t kDel = 83;

}  // namespace vp::keys

// Key codes of the PC keyboard as the packages see them: plain characters, and
// the extended codes that follow the 0 of a special key.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <cstdint>

namespace vp::keys {

// Plain characters.
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kCtrlEnter = 10;  // Ctrl-Enter: a line feed
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;

// The Ctrl letters: Ctrl-A 1 to Ctrl-Z 26. On the terminal machine Ctrl-C
// reaches the program as kCtrlC, as on the PC, unless
// TerminalSettings::ctrl_c_ends; Ctrl-Z suspends the program there.
inline constexpr uint8_t kCtrlA = 1;
inline constexpr uint8_t kCtrlB = 2;
inline constexpr uint8_t kCtrlC = 3;
inline constexpr uint8_t kCtrlD = 4;
inline constexpr uint8_t kCtrlE = 5;
inline constexpr uint8_t kCtrlF = 6;
inline constexpr uint8_t kCtrlG = 7;
inline constexpr uint8_t kCtrlH = 8;
inline constexpr uint8_t kCtrlI = 9;
inline constexpr uint8_t kCtrlJ = 10;
inline constexpr uint8_t kCtrlK = 11;
inline constexpr uint8_t kCtrlL = 12;
inline constexpr uint8_t kCtrlM = 13;
inline constexpr uint8_t kCtrlN = 14;
inline constexpr uint8_t kCtrlO = 15;
inline constexpr uint8_t kCtrlP = 16;
inline constexpr uint8_t kCtrlQ = 17;
inline constexpr uint8_t kCtrlR = 18;
inline constexpr uint8_t kCtrlS = 19;
inline constexpr uint8_t kCtrlT = 20;
inline constexpr uint8_t kCtrlU = 21;
inline constexpr uint8_t kCtrlV = 22;
inline constexpr uint8_t kCtrlW = 23;
inline constexpr uint8_t kCtrlX = 24;
inline constexpr uint8_t kCtrlY = 25;
inline constexpr uint8_t kCtrlZ = 26;

// Extended codes of special keys.
inline constexpr uint8_t kF1 = 59;
inline constexpr uint8_t kF2 = 60;
inline constexpr uint8_t kF3 = 61;
inline constexpr uint8_t kF4 = 62;
inline constexpr uint8_t kF5 = 63;
inline constexpr uint8_t kF6 = 64;
inline constexpr uint8_t kF7 = 65;
inline constexpr uint8_t kF8 = 66;
inline constexpr uint8_t kF9 = 67;
inline constexpr uint8_t kF10 = 68;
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
inline constexpr uint8_t kShiftF1 = 84;
inline constexpr uint8_t kShiftF2 = 85;
inline constexpr uint8_t kShiftF3 = 86;
inline constexpr uint8_t kShiftF4 = 87;
inline constexpr uint8_t kShiftF5 = 88;
inline constexpr uint8_t kShiftF6 = 89;
inline constexpr uint8_t kShiftF7 = 90;
inline constexpr uint8_t kShiftF8 = 91;
inline constexpr uint8_t kShiftF9 = 92;
inline constexpr uint8_t kShiftF10 = 93;

// The extended code of Fn (n 1-10) and of Shift-Fn.
constexpr uint8_t F(int n) { return static_cast<uint8_t>(kF1 + n - 1); }
constexpr uint8_t ShiftF(int n) { return static_cast<uint8_t>(kShiftF1 + n - 1); }

}  // namespace vp::keys

#pragma GCC visibility pop

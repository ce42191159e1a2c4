// The window package's side of the checking mode (platform/checks.h): one
// call's arguments and what is wrong with them, sent as one report, and the
// screen writes without their checks, for the operations built on them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <vendaris/platform/checks.h>
#include <vendaris/platform/platform.h>
// The window package itself, not forward declarations of its classes: a
// class first named outside the installed headers would be hidden from the
// shared library's exports.
#include <vendaris/windows/vendaris.h>

namespace vp {

namespace checking {

// Gathers one call's arguments and its faults; Send reports them, when there
// are any, as one CallReport. Only made when checking is on.
class CallCheck {
 public:
  CallCheck(const platform::CallChecks& checks, const char* call) : checks_(checks), call_(call) {}

  // A position: "col=300 (taken as 44)", with a fault when it did not fit in 8 bits.
  CallCheck& Pos(const char* name, Coord value);
  CallCheck& Num(const char* name, long long value);
  // A text argument, shown as its first bytes in hexadecimal, with a fault
  // when it looks like UTF-8 (written without _cp).
  CallCheck& Text(std::string_view text);
  CallCheck& Fault(std::string reason);
  bool faulty() const { return !reasons_.empty(); }
  void Send() const;

 private:
  const platform::CallChecks& checks_;
  const char* call_;
  std::string arguments_;
  std::string reasons_;
};

// With checking on: reports the call when one of its positions did not fit
// in 8 bits (the packages built on the windows check their own positions so).
void CheckPositions(const platform::CallChecks& checks, const char* call,
                    std::initializer_list<std::pair<const char*, Coord>> positions);

// A window for the reasons: "the 20x5 window of slot 3 at (10,4)-(29,8)".
std::string Describe(const WindowRecord& win, uint8_t slot);

// A fault when the write at (col, row) of the screen unit's text window
// lands outside it, so that nothing of it is written (worked out as the video
// writes do, ScreenCoordinate below).
void ScreenPlace(CallCheck& check, const platform::Platform& pc, uint8_t col, uint8_t row);
// A fault when the current slot has no window, or (col, row) lies outside
// the current window, so that the buffer operation is ignored.
void WindowPlace(CallCheck& check, Vendaris& w, uint8_t col, uint8_t row);
// A fault when the current slot has no window for the operation.
void NeedsWindow(CallCheck& check, Vendaris& w);

// The screen column (or row) of a window-relative position, worked out in 8
// bits as the video routines do: a carry or a result past the far edge puts
// the position outside the text window. Returns -1 then.
inline int ScreenCoordinate(uint8_t pos, uint8_t near_edge, uint8_t far_edge) {
  const uint8_t zero_based = static_cast<uint8_t>(pos - 1);
  const unsigned sum = unsigned{zero_based} + near_edge;
  if (sum > 0xFF || sum > far_edge) return -1;
  return static_cast<int>(sum);
}

}  // namespace checking

// The direct video writes of VideoWriteText and VideoWriteChars, unchecked,
// for the operations that check their own calls (ShowText, ShowChar, ...).
void WriteTextRun(platform::Platform& pc, uint8_t col, uint8_t row, std::string_view text,
                  uint8_t attr);
void WriteCharRun(platform::Platform& pc, uint8_t col, uint8_t row, uint8_t count, uint8_t ch,
                  uint8_t attr);

}  // namespace vp

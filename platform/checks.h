// The checking mode of the packages' calls, and the position type they take.
//
// By default the packages keep the DOS packages' ways: a rectangle that does
// not fit the screen is refused, a position outside a window is ignored, a
// position is taken in 8 bits, and text bytes are written as they come. None
// of that is an error. With checking on, every such refused or suspicious
// call is also reported, with its arguments and the reason, to a handler the
// program sets; the call then goes on as it would have, unless the handler
// throws (ThrowCallReport, for tests).
//
//   pc.checks.On(vp::platform::ThrowCallReport);   // or any handler
//
// The setting belongs to the machine: every package made on its platform
// reads it, and checking off costs one test of a flag per call.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vp {

// A column or row as the packages take it: 8 bits, so a computed position is
// taken modulo 256 (300 is column 44, -1 is column 255), as the DOS packages
// took it. The value the caller computed is kept beside it, so that the
// checking mode can report a position that did not fit in 8 bits.
class Coord {
 public:
  template <std::integral T>
  constexpr Coord(T value) : wide_(static_cast<int>(value)) {}  // NOLINT: implicit by design
  // An unscoped enumerator (enum { kColumn = 5 }) converts as its number does.
  template <typename E>
  requires std::is_enum_v<E> && std::is_convertible_v<E, int>
  constexpr Coord(E value) : wide_(value) {}  // NOLINT: implicit by design

  // The 8-bit position.
  constexpr operator uint8_t() const { return static_cast<uint8_t>(wide_); }
  // The value as the caller computed it, and whether it lies outside 0..255.
  constexpr int wide() const { return wide_; }
  constexpr bool wraps() const { return wide_ < 0 || wide_ > 0xFF; }

 private:
  int wide_;
};

namespace platform {

// One refused or suspicious call: the operation, its arguments as it was
// given them ("x1=70 y1=3 x2=300 (taken as 44) y2=10"), and what is wrong.
struct CallReport {
  std::string call;
  std::string arguments;
  std::string reason;
  // "OpenWindow(x1=70 y1=3 ...): the reason"
  std::string Text() const;
};

class CallChecks {
 public:
  using Handler = std::function<void(const CallReport&)>;

  // Checking on, each report going to handler; an empty handler turns it off.
  void On(Handler handler);
  void Off();
  bool on() const { return on_; }

  // Hands the report to the handler (nothing when checking is off).
  void Report(const CallReport& report) const;

 private:
  bool on_ = false;
  Handler handler_;
};

// A handler that throws std::logic_error with the report's Text().
[[noreturn]] void ThrowCallReport(const CallReport& report);

// True when bytes look like UTF-8 text rather than CP866: they hold at least
// one multi-byte UTF-8 sequence and every byte above 7Fh belongs to one. Such
// text was most likely written without _cp. (CP866 text can form such pairs,
// a box-drawing character before a capital letter, so this is a suspicion.)
bool LooksLikeUtf8(std::string_view bytes);

}  // namespace platform
}  // namespace vp
#pragma GCC visibility pop

// Pasted text as typed characters. A terminal with bracketed paste marks the
// start and the end of a paste; what comes between them is text, never keys:
// line breaks (CR, LF, CR LF) become Enter, a tab a blank, and every other
// control character (ESC above all) is dropped, so that a paste can never act
// as ESC, Ctrl-C or a special key. A paste whose end marker never comes ends
// after kQuietUs without input or after kByteLimit bytes of text.
//
// The markers themselves are the caller's to recognise; this part needs
// nothing but the standard library. Times are microseconds of a monotonic
// clock, passed in by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vp::platform::terminal {

// What the terminal sends around a paste once the program asked for
// bracketed paste with kPasteOn (and kPasteOff ends that).
inline constexpr std::string_view kPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kPasteOff = "\x1b[?2004l";
inline constexpr std::string_view kPasteStartMarker = "\x1b[200~";
inline constexpr std::string_view kPasteEndMarker = "\x1b[201~";

class PasteDecoder {
 public:
  static constexpr int64_t kQuietUs = 1'000'000;
  static constexpr size_t kByteLimit = 64 * 1024;
  static constexpr char32_t kEnter = 13;

  // The start marker came at `now`.
  void Begin(int64_t now);
  // The end marker came.
  void End() { active_ = false; }
  // Inside a paste at `now`: false once the paste has ended, by its marker,
  // by kQuietUs without input since the last character, or by its size. Ask
  // before every item read, since a paste can end by time alone.
  bool Active(int64_t now);

  // A character of the paste (a Unicode code point) read at `now`: the
  // character to type for it, or nothing when it is dropped. Counts toward
  // the size limit by its length in UTF-8.
  std::optional<char32_t> Char(char32_t cp, int64_t now);
  // Anything else the terminal's decoder made of the paste's bytes (a key
  // code): dropped, but it is input and keeps the paste alive.
  void Other(int64_t now);

 private:
  void Touch(int64_t now, size_t bytes);
  bool active_ = false;
  bool after_cr_ = false;  // the last character was CR: an LF right after it is the same break
  int64_t last_us_ = 0;
  size_t bytes_ = 0;
};

}  // namespace vp::platform::terminal

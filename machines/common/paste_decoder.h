// Pasted text as typed characters. A terminal with bracketed paste marks the
// start and the end of a paste; what comes between them is text, never keys:
// line breaks (CR, LF, CR LF) become Enter, a tab a blank, and every other
// control character (ESC above all) is dropped, so that a paste can never act
// as ESC, Ctrl-C or a special key. A paste whose end marker never comes ends
// after kQuietUs without input.
//
// A paste types kCharLimit characters at most: the rest of a longer one is
// read and dropped (it still never acts as keys), and the paste counts as cut.
// It is cut too where the keyboard buffer has no room for a character
// (Refused). The machine tells the user of a cut where it does not disturb
// the emulated screen: TakeCut says when, cuts() what to tell at the end.
//
// The markers themselves are the caller's to recognise; this part needs
// nothing but the standard library. Times are microseconds of a monotonic
// clock, passed in by the caller. A page that is handed a paste whole calls
// Begin, Char for each character, and End.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace vp::machines {

// What the terminal sends around a paste once the program asked for
// bracketed paste with kPasteOn (and kPasteOff ends that).
inline constexpr std::string_view kPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kPasteOff = "\x1b[?2004l";
inline constexpr std::string_view kPasteStartMarker = "\x1b[200~";
inline constexpr std::string_view kPasteEndMarker = "\x1b[201~";

// The pastes of a session that were cut.
struct PasteCuts {
  size_t pastes = 0;
  size_t longest = 0;       // characters of the longest of them
  size_t longest_kept = 0;  // of which the first ones were typed
  size_t last = 0;          // the same for the last paste that was cut
  size_t last_kept = 0;
};

class PasteDecoder {
 public:
  static constexpr int64_t kQuietUs = 1'000'000;
  static constexpr size_t kCharLimit = 4096;
  static constexpr char32_t kEnter = 13;

  // The start marker came at `now`.
  void Begin(int64_t now);
  // The end marker came.
  void End() { active_ = false; }
  // Inside a paste at `now`: false once the paste has ended, by its marker
  // or by kQuietUs without input since the last character. Ask before every
  // item read, since a paste can end by time alone.
  bool Active(int64_t now);

  // A character of the paste (a Unicode code point) read at `now`: the
  // character to type for it, or nothing when it is dropped (a control
  // character, or any character once the paste has been cut).
  std::optional<char32_t> Char(char32_t cp, int64_t now);
  // Anything else the terminal's decoder made of the paste's bytes (a key
  // code): dropped, but it is input and keeps the paste alive.
  void Other(int64_t now);
  // The keyboard had no room for the character Char gave last: the paste is
  // cut before it.
  void Refused();

  // True once for each paste that was cut, from the moment it was.
  bool TakeCut();
  const PasteCuts& cuts() const { return cuts_; }
  // The cuts so far, forgotten here (a session tells them once, at its end).
  PasteCuts TakeCuts() { return std::exchange(cuts_, PasteCuts{}); }

 private:
  void Cut();
  // The paste being cut has length_ characters so far, kept_ of them typed.
  void NoteCut();
  void Touch(int64_t now) { last_us_ = now; }
  bool active_ = false;
  bool after_cr_ = false;  // the last character was CR: an LF right after it is the same break
  int64_t last_us_ = 0;
  size_t length_ = 0;  // characters this paste would type
  size_t kept_ = 0;    // of which typed
  bool cut_ = false;
  bool cut_untold_ = false;
  PasteCuts cuts_;
};

}  // namespace vp::machines

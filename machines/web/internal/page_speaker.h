// The web machine's PC speaker: the page plays each tone and bell at its
// emulated time, and the machine keeps a log of the tones for the page's test
// hook. With `fast`, delays take no time, so a tone that the next one follows
// after delays and key tests only has no length: it is held back and played
// only when the program waits for a key while it sounds (silence is passed on
// at once), so that a loop of tones and key tests (the siren) stays silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vp::platform::web {

class EmulatedClock;
class Page;

struct LoggedTone {
  uint64_t at_ms;  // emulated time from the start of the run
  uint16_t hz;     // 0 for silence
};

class PageSpeaker {
 public:
  // Tones kept in the log at most (the older half goes when it is full).
  static constexpr size_t kToneLogLimit = 20'000;

  PageSpeaker(Page& page, EmulatedClock& clock, bool fast)
      : page_(page), clock_(clock), fast_(fast) {}

  void Sound(uint16_t hz) { Play(hz); }
  void NoSound() { Play(0); }
  // The bell of character 7.
  void Bell();
  // The program waits for a key: a tone held back (fast) sounds now.
  void Waiting();

  const std::vector<LoggedTone>& tones() const { return tones_; }
  void ClearTones() { tones_.clear(); }
  unsigned long bells() const { return bells_; }

 private:
  void Play(uint16_t hz);

  Page& page_;
  EmulatedClock& clock_;
  bool fast_;
  uint16_t held_hz_ = 0;  // the tone held back (fast), 0 for none
  bool sounding_ = false;  // what the page was last told: a tone, or silence
  std::vector<LoggedTone> tones_;
  unsigned long bells_ = 0;
};

}  // namespace vp::platform::web

// The web machine's PC speaker: the page plays each tone and bell at its
// emulated time, and the machine keeps a log of the tones for the page's test
// hook.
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

  PageSpeaker(Page& page, EmulatedClock& clock) : page_(page), clock_(clock) {}

  void Sound(uint16_t hz) { Play(hz); }
  void NoSound() { Play(0); }
  // The bell of character 7.
  void Bell();

  const std::vector<LoggedTone>& tones() const { return tones_; }
  void ClearTones() { tones_.clear(); }
  unsigned long bells() const { return bells_; }

 private:
  void Play(uint16_t hz);

  Page& page_;
  EmulatedClock& clock_;
  std::vector<LoggedTone> tones_;
  unsigned long bells_ = 0;
};

}  // namespace vp::platform::web

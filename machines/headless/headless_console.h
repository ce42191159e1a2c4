// The headless machine's Console: key tests and reads from the keyboard
// script, delays on the virtual clock, tones and bells into the speaker log.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <vector>

#include <vendaris/machines/headless/keyboard_script.h>
#include <vendaris/machines/headless/virtual_clock.h>
#include <vendaris/platform/console.h>

namespace vp::platform {

struct Tone {
  uint64_t at_ms;  // virtual time when it started
  uint16_t hz;     // 0 for silence (NoSound)
};

// The PC speaker and the bell of character 7, logged at their virtual times.
class SpeakerLog {
 public:
  explicit SpeakerLog(VirtualClock& clock) : clock_(clock) {}
  void Sound(uint16_t hz) {
    tones_.push_back(Tone{clock_.now_ms(), hz});
    clock_.Activity();
  }
  void Bell() {
    ++bells_;
    clock_.Activity();
  }
  const std::vector<Tone>& tones() const { return tones_; }
  unsigned long bells() const { return bells_; }

 private:
  VirtualClock& clock_;
  std::vector<Tone> tones_;
  unsigned long bells_ = 0;
};

class HeadlessConsole final : public Console {
 public:
  HeadlessConsole(KeyboardScript& keyboard, VirtualClock& clock, SpeakerLog& speaker)
      : keyboard_(keyboard), clock_(clock), speaker_(speaker) {}

  bool KeyAvailable() override { return keyboard_.Available(); }
  KeyEvent TakeKey() override { return keyboard_.Take(); }
  void Delay(uint16_t ms) override {
    clock_.Advance(ms);
    clock_.Activity();
  }
  void Sound(uint16_t hz) override { speaker_.Sound(hz); }
  void NoSound() override { speaker_.Sound(0); }
  void Bell() override { speaker_.Bell(); }

 private:
  KeyboardScript& keyboard_;
  VirtualClock& clock_;
  SpeakerLog& speaker_;
};

}  // namespace vp::platform

#pragma GCC visibility pop

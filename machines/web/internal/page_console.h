// The web machine's Console: key tests and reads from the keyboard buffer,
// delays on the emulated clock, tones and bells through the speaker. A key
// test that finds nothing draws the screen and counts as an empty poll (the
// machine naps after a run of them); a blocking read sleeps until input. With
// `fast`, delays take no time.
#pragma once

#include <cstdint>

#include <vendaris/machines/web/internal/emulated_clock.h>
#include <vendaris/machines/web/internal/page_display.h>
#include <vendaris/machines/web/internal/page_keyboard.h>
#include <vendaris/machines/web/internal/page_speaker.h>
#include <vendaris/platform/console.h>

namespace vp::platform::web {

class PageConsole final : public Console {
 public:
  PageConsole(PageKeyboard& keyboard, EmulatedClock& clock, PageDisplay& display,
              PageSpeaker& speaker, bool fast)
      : keyboard_(keyboard), clock_(clock), display_(display), speaker_(speaker), fast_(fast) {}

  bool KeyAvailable() override;
  KeyEvent TakeKey() override;
  void Delay(uint16_t ms) override;
  void Sound(uint16_t hz) override { speaker_.Sound(hz); }
  void NoSound() override { speaker_.NoSound(); }
  void Bell() override { speaker_.Bell(); }

 private:
  PageKeyboard& keyboard_;
  EmulatedClock& clock_;
  PageDisplay& display_;
  PageSpeaker& speaker_;
  bool fast_;
};

}  // namespace vp::platform::web

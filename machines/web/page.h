// What the web machine asks of the page it runs on. machines/web/browser.cpp
// is the real page, in JavaScript; the tests have a page of their own.
#pragma once

#include <cstdint>

namespace vp::platform::web {

class Page {
 public:
  virtual ~Page() = default;
  // A monotonic clock in microseconds.
  virtual int64_t NowUs() = 0;
  // Gives the browser the thread for `us` microseconds (0: just let queued
  // events and rendering in; negative: until input). When wake_on_input,
  // input that arrives meanwhile ends the sleep at once.
  virtual void Sleep(int64_t us, bool wake_on_input) = 0;
  // The video memory changed: draw it.
  virtual void Present() = 0;
  // The speaker: hz from the emulated time at_us on (0 silence).
  virtual void Tone(uint16_t hz, int64_t at_us) = 0;
  // The bell of character 7, at the emulated time at_us.
  virtual void Bell(int64_t at_us) = 0;
};

}  // namespace vp::platform::web

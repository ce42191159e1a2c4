// The console behind the screen unit: the keyboard, the clock and the speaker.
// The headless machine scripts them; the terminal backend reads a real terminal.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <cstdint>

namespace vp::platform {

// One key as the PC keyboard gives it: a character, or (ch == 0) a special key
// whose extended code the screen unit's key read returns on the next call.
struct KeyEvent {
  uint8_t ch = 0;
  uint8_t ext = 0;
};

class Console {
 public:
  virtual ~Console() = default;
  // True when a key is waiting. Answers at once, never waits.
  virtual bool KeyAvailable() = 0;
  // The next key, waiting for one when none is there.
  virtual KeyEvent TakeKey() = 0;
  // Waits ms milliseconds (presenting the screen first).
  virtual void Delay(uint16_t ms) = 0;
  // The PC speaker: a tone of hz, or silence.
  virtual void Sound(uint16_t hz) = 0;
  virtual void NoSound() = 0;
  // The bell of character 7 in the screen unit's text output.
  virtual void Bell() = 0;
};

}  // namespace vp::platform

#pragma GCC visibility pop

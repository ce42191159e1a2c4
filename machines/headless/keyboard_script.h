// The headless machine's keyboard: scripted keys, each available from its
// time on, in time order (keys of the same time in the order they were
// scripted). A key test that finds none due is an empty poll of the virtual
// clock; a blocking read with none due moves the clock to the next key, or
// asks the idle handler at once.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include <vendaris/machines/headless/virtual_clock.h>
#include <vendaris/platform/console.h>

namespace vp::platform {

class KeyboardScript final : public TimedScript {
 public:
  explicit KeyboardScript(VirtualClock& clock) : clock_(clock) {}

  void Add(uint64_t at_ms, KeyEvent key);
  // Plain characters one every interval_ms after the last key scripted (or
  // after now); returns the time of the last one.
  uint64_t Type(std::string_view cp866_chars, uint64_t interval_ms);
  size_t pending() const { return keys_.size(); }

  // Console's key test and key read.
  bool Available();
  KeyEvent Take();

  uint64_t NextAfter(uint64_t now_ms) const override;

 private:
  struct ScriptedKey {
    uint64_t at_ms;
    KeyEvent key;
  };
  bool Due() const { return !keys_.empty() && keys_.front().at_ms <= clock_.now_ms(); }

  VirtualClock& clock_;
  std::deque<ScriptedKey> keys_;
};

}  // namespace vp::platform

#pragma GCC visibility pop

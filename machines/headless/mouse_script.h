// The headless machine's mouse driver. Each scripted state is returned by
// exactly one read (function 3), in order, once the clock has reached its
// time; with no state left, reads return the last buttons at the position
// last set (by a state or by function 4). A read that finds nothing due is an
// empty poll of the virtual clock.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <deque>

#include <vendaris/machines/headless/virtual_clock.h>
#include <vendaris/platform/mouse.h>

namespace vp::platform {

class MouseScript final : public MouseDriver, public TimedScript {
 public:
  explicit MouseScript(VirtualClock& clock) : clock_(clock) {}

  void SetInstalled(bool installed) { installed_ = installed; }
  void Add(uint16_t buttons, uint16_t x, uint16_t y, uint64_t at_ms);
  MouseStatus position() const { return now_; }
  unsigned long reads() const { return reads_; }
  unsigned long sets() const { return sets_; }

  uint16_t Reset() override;
  void HidePointer() override { clock_.Activity(); }
  MouseStatus Read() override;
  void SetPosition(uint16_t x, uint16_t y) override;

  uint64_t NextAfter(uint64_t now_ms) const override;

 private:
  struct ScriptedMouse {
    uint64_t at_ms;
    MouseStatus state;
  };
  bool Due() const { return !script_.empty() && script_.front().at_ms <= clock_.now_ms(); }

  VirtualClock& clock_;
  bool installed_ = true;
  std::deque<ScriptedMouse> script_;
  MouseStatus now_{0, 319, 99};
  unsigned long reads_ = 0;
  unsigned long sets_ = 0;
};

}  // namespace vp::platform

#pragma GCC visibility pop

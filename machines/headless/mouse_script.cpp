/*
 * Hands out queued mouse states one per read, and reports scripting, consumed states and empty
 * reads to the shared clock, which decides when time moves on.
 */
#include <vendaris/machines/headless/mouse_script.h>

namespace vp::platform {

void MouseScript::Add(uint16_t buttons, uint16_t x, uint16_t y, uint64_t at_ms) {
  script_.push_back(ScriptedMouse{at_ms, MouseStatus{buttons, x, y}});
  clock_.Scripted();
}

uint16_t MouseScript::Reset() {
  clock_.Activity();
  return installed_ ? uint16_t{0xFFFF} : uint16_t{0};
}

MouseStatus MouseScript::Read() {
  ++reads_;
  if (!Due()) clock_.IdlePoll();
  // Tested again because the poll may have moved the clock to this state's time, or let the idle
  // handler script one.
  if (Due()) {
    now_ = script_.front().state;
    script_.pop_front();
    clock_.Progress();
  }
  return now_;
}

void MouseScript::SetPosition(uint16_t x, uint16_t y) {
  ++sets_;
  now_.x = x;
  now_.y = y;
  clock_.Activity();
}

// Only the next state counts: the states are read in the order scripted.
uint64_t MouseScript::NextAfter(uint64_t now_ms) const {
  return !script_.empty() && script_.front().at_ms > now_ms ? script_.front().at_ms : kNever;
}

}  // namespace vp::platform

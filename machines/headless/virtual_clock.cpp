/*
 * Keeps virtual time for the scripts it follows: a run of empty polls ends in a jump to the next
 * event or a call of the idle handler, which must script something or HeadlessStarved is thrown.
 */
#include <vendaris/machines/headless/virtual_clock.h>

#include <algorithm>

namespace vp::platform {

void VirtualClock::ChargeNs(uint64_t ns) {
  charged_ns_ += ns;
  now_ms_ += charged_ns_ / 1'000'000;
  // With 600,000 ns left over, a charge of 700,000 moves the clock 1 ms and keeps 300,000.
  charged_ns_ %= 1'000'000;
}

uint64_t VirtualClock::NextEventTime() const {
  uint64_t next = TimedScript::kNever;
  for (const TimedScript* s : scripts_) next = std::min(next, s->NextAfter(now_ms_));
  return next;
}

void VirtualClock::AskIdleHandler() {
  if (!idle_) throw HeadlessStarved();
  const unsigned long before = script_version_;
  idle_();
  if (script_version_ == before) throw HeadlessStarved();
}

void VirtualClock::WaitForSomething() {
  const uint64_t next = NextEventTime();
  if (next != TimedScript::kNever) {
    now_ms_ = next;
    Progress();
    return;
  }
  AskIdleHandler();
}

void VirtualClock::IdlePoll() {
  if (++idle_run_ >= kIdleRun) {
    idle_run_ = 0;
    WaitForSomething();
    return;
  }
  // Empty polls between delays: the clock moves by itself, but if nothing
  // more is scripted the program waits for ever.
  if (progress_ != stall_progress_) {
    // Progress since the last check restarts the stall time, so only a stretch with nothing
    // consumed or scripted counts.
    stall_progress_ = progress_;
    stall_start_ms_ = now_ms_;
  } else if (now_ms_ - stall_start_ms_ >= kStallMs && NextEventTime() == TimedScript::kNever) {
    stall_start_ms_ = now_ms_;
    AskIdleHandler();
  }
}

}  // namespace vp::platform

/*
 * Compares the emulated clock with the page's real time and turns the lead into sleeps. Start
 * comes first, because the stamps begin at zero. Sleeps go through Yield, which restamps the
 * page's last turn.
 */
#include <vendaris/machines/web/internal/emulated_clock.h>

#include <algorithm>

#include <vendaris/machines/web/page.h>

namespace vp::platform::web {

void EmulatedClock::Start() { start_us_ = clock_us_ = last_yield_us_ = page_.NowUs(); }

int64_t EmulatedClock::Sync() {
  const int64_t now = page_.NowUs();
  // 60 ms behind jumps to now; 40 ms behind stays, for later delays to absorb.
  if (now - clock_us_ > kSlackMs * 1000) clock_us_ = now;
  return now;
}

void EmulatedClock::Yield(int64_t us, bool wake_on_input) {
  page_.Sleep(us, wake_on_input);
  last_yield_us_ = page_.NowUs();
}

bool EmulatedClock::YieldDue() { return page_.NowUs() - last_yield_us_ >= kYieldMs * 1000; }

std::optional<int64_t> EmulatedClock::TurnDue() {
  const int64_t now = page_.NowUs();
  const int64_t ahead = clock_us_ - now;
  const bool far_ahead = ahead >= kSleepAheadMs * 1000;
  if (!far_ahead && now - last_yield_us_ < kYieldMs * 1000) return std::nullopt;
  return far_ahead ? ahead : 0;
}

void EmulatedClock::IdlePoll(bool keys_waiting) {
  // The ninth counted poll naps; waiting keys skip the count.
  if (!keys_waiting && ++idle_polls_ > kIdleRun) {
    ++naps_;
    // Successive naps last 10, 20, 40, 80, 160 and 250 ms.
    Yield(resting_ ? -1 : nap_ms_ * 1000, true);  // -1: until input
    if (nap_ms_ == kMaxNapMs) resting_ = true;
    nap_ms_ = std::min(nap_ms_ * 2, kMaxNapMs);
  } else if (YieldDue()) {
    Yield(0, true);
  }
}

}  // namespace vp::platform::web

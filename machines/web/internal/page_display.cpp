/*
 * Turns video writes and pacing calls into emulated time and page redraws; a changed screen is
 * drawn before the clock hands over the thread.
 */
#include <vendaris/machines/web/internal/page_display.h>

#include <vendaris/machines/common/pacing.h>
#include <vendaris/machines/web/page.h>

namespace vp::platform::web {

void PageDisplay::Present() {
  page_.Present();
  dirty_ = false;
  last_present_us_ = page_.NowUs();
}

void PageDisplay::KeepPace() {
  if (const std::optional<int64_t> sleep_us = clock_.TurnDue()) {
    PresentIfDirty();
    clock_.Yield(*sleep_us, false);
  }
}

void PageDisplay::OnVideoWrite(VideoWrite kind, unsigned cells) {
  dirty_ = true;
  clock_.Activity();
  if (fast_) {
    if (clock_.YieldDue()) {
      Present();
      clock_.Yield(0, false);
    }
    return;
  }
  const int64_t now = clock_.Sync();
  clock_.Advance(machines::WritePacer::CostUs(kind, cells));
  // Integer division numbers the refreshes: a last draw at 14,000 us and a write at 14,300 give 0
  // and 1, so this draws.
  if (now / kFrameUs != last_present_us_ / kFrameUs) Present();
  KeepPace();
}

}  // namespace vp::platform::web

#include <vendaris/machines/headless/screen_watch.h>

namespace vp::platform {

// A batch of one-cell writes is charged as that many writes (the costs add
// up linearly), and the watcher sees the screen once, after the batch, as the
// terminal presents it.
void ScreenWatch::OnVideoWrites(VideoWrite kind, unsigned writes, unsigned cells) {
  clock_.Activity();
  if (charge_writes_ && writes > 0)
    clock_.ChargeNs((writes - 1) * PeriodWriteCostNs(kind, 0) + PeriodWriteCostNs(kind, cells));
  if (watcher_) watcher_();
}

void ScreenWatch::OnCursorMove() {
  clock_.Activity();
  if (watcher_) watcher_();
}

}  // namespace vp::platform

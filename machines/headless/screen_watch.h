// The headless machine's view of the video adapter. The virtual clock charges
// no time for screen writes; for a recording that runs at the real pace, each
// write can be charged what it cost on a period PC (PeriodWriteCostNs). The
// watcher is told after every video write and cursor move.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <functional>

#include <vendaris/machines/headless/virtual_clock.h>
#include <vendaris/platform/video.h>

namespace vp::platform {

class ScreenWatch final : public VideoObserver {
 public:
  explicit ScreenWatch(VirtualClock& clock) : clock_(clock) {}

  void ChargeWrites(bool on) { charge_writes_ = on; }
  void OnChange(std::function<void()> watcher) { watcher_ = std::move(watcher); }

  void OnVideoWrite(VideoWrite kind, unsigned cells) override { OnVideoWrites(kind, 1, cells); }
  void OnVideoWrites(VideoWrite kind, unsigned writes, unsigned cells) override;
  void OnCursorMove() override;

 private:
  VirtualClock& clock_;
  bool charge_writes_ = false;
  std::function<void()> watcher_;
};

}  // namespace vp::platform

#pragma GCC visibility pop

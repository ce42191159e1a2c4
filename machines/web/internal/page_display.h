// The web machine's screen: it watches the video memory and has the page draw
// it. Each write is charged on the emulated clock what it cost on the period
// PC; the display refreshes on a clock of its own (kFrameUs), so a short burst
// of writes is mostly seen whole, a long one (an animation) step by step.
// Before the page gets the thread the screen is drawn, if it changed.
#pragma once

#include <cstdint>

#include <vendaris/machines/web/internal/emulated_clock.h>
#include <vendaris/platform/video.h>

namespace vp::platform::web {

class Page;

class PageDisplay final : public VideoObserver {
 public:
  // The display's refresh: a burst of writes is shown when it crosses one.
  static constexpr int64_t kFrameUs = 14'286;

  // With `fast`, writes take no time.
  PageDisplay(Page& page, EmulatedClock& clock, bool fast)
      : page_(page), clock_(clock), fast_(fast) {}

  void OnVideoWrite(VideoWrite kind, unsigned cells) override;
  void OnCursorMove() override { dirty_ = true; }

  // Has the page draw the video memory.
  void Present();
  // Every write and cursor move marks the screen changed; draws it then.
  void PresentIfDirty() {
    if (dirty_) Present();
  }
  // Keeps the emulated clock's pace: when the page is due a turn, the screen
  // is drawn and the page gets the thread.
  void KeepPace();

 private:
  Page& page_;
  EmulatedClock& clock_;
  bool fast_;
  bool dirty_ = true;
  int64_t last_present_us_ = 0;
};

}  // namespace vp::platform::web

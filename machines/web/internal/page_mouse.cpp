/*
 * Answers the program's mouse calls from the pointer state the page feeds in, and lets fruitless
 * reads idle the clock.
 */
#include <vendaris/machines/web/internal/page_mouse.h>

#include <vendaris/machines/web/page.h>

namespace vp::platform::web {

uint16_t PageMouse::Reset() {
  if (!installed_) return 0;
  pointer_.Reset();
  read_ = false;
  return 0xFFFF;
}

MouseStatus PageMouse::Read() {
  read_ = true;
  if (!pointer_.has_unread(page_.NowUs()) && keyboard_.empty())
    clock_.IdlePoll(keyboard_.Waiting());
  // Asked again, since the pointer may have moved during the idle poll.
  if (pointer_.has_unread(page_.NowUs())) clock_.Activity();
  return pointer_.Read(page_.NowUs());
}

void PageMouse::Feed(int col, int row, uint16_t buttons) {
  pointer_.Feed(col, row, 0, static_cast<uint16_t>(buttons & 3), page_.NowUs());
}

}  // namespace vp::platform::web

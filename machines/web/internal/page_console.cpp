#include <vendaris/machines/web/internal/page_console.h>

namespace vp::platform::web {

bool PageConsole::KeyAvailable() {
  if (keyboard_.Ready()) return true;
  display_.PresentIfDirty();
  clock_.IdlePoll(keyboard_.Waiting());
  if (keyboard_.Ready()) {
    clock_.Activity();
    return true;
  }
  // Only now, as the program hears that no key waits, may a held-back key go.
  keyboard_.FoundNone();
  return false;
}

KeyEvent PageConsole::TakeKey() {
  clock_.Activity();
  if (!keyboard_.Ready()) speaker_.Waiting();
  while (!keyboard_.Ready()) {
    display_.PresentIfDirty();
    // The program waits for a key: a held-back one may go, and the page
    // still gets its turns while a paste is handed out so fast.
    keyboard_.FoundNone();
    if (!keyboard_.Ready()) {
      clock_.Yield(-1, true);
    } else if (clock_.YieldDue()) {
      clock_.Yield(0, true);
    }
  }
  return keyboard_.Take();
}

void PageConsole::Delay(uint16_t ms) {
  display_.PresentIfDirty();
  if (fast_) {
    // A delay that takes no time is no activity: a loop of delays and key
    // tests (the siren) must still let the key tests nap when nothing comes.
    if (clock_.YieldDue()) clock_.Yield(0, false);
    return;
  }
  clock_.Activity();
  clock_.Sync();
  clock_.Advance(int64_t{ms} * 1000);
  display_.KeepPace();
}

}  // namespace vp::platform::web

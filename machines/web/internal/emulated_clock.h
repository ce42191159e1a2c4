// The web machine's emulated clock, and the page's turns on the thread.
// Browser timers cannot wait 1-2 ms (nested timeouts wait at least 4 ms), so
// the machine keeps a clock of its own: delays and the cost of video writes
// move it on, and the machine sleeps only when it is kSleepAheadMs or more
// ahead of real time; a late wake-up is made up by the delays and writes that
// follow, up to kSlackMs behind. While the program is busy the page still gets
// the thread every kYieldMs. A program that polls and finds nothing naps,
// longer and longer while nothing comes (up to kMaxNapMs); after a nap of
// kMaxNapMs it waits for input alone, with no wake-ups at rest (a program
// sees time pass only through delays, so nothing it can see changes before
// input; a held-back key that falls due ends the wait too). Input ends a nap
// at once.
#pragma once

#include <cstdint>
#include <optional>

namespace vp::platform::web {

class Page;

class EmulatedClock {
 public:
  static constexpr int64_t kSleepAheadMs = 10;
  static constexpr int64_t kSlackMs = 50;
  static constexpr int64_t kFirstNapMs = 10;
  static constexpr int64_t kMaxNapMs = 250;
  static constexpr int64_t kYieldMs = 16;
  // Polls in a row that find nothing before the machine naps.
  static constexpr int kIdleRun = 8;

  explicit EmulatedClock(Page& page) : page_(page) {}

  // A run starts: the clock at real time, and the page just had the thread.
  void Start();
  // The emulated time in microseconds of the page's clock.
  int64_t now_us() const { return clock_us_; }
  // Emulated time since the run started.
  uint64_t emulated_ms() const { return static_cast<uint64_t>((clock_us_ - start_us_) / 1000); }
  // The clock brought up to real time when it fell behind by more than the
  // slack (the program was waiting, or the browser was busy); returns real time.
  int64_t Sync();
  // A delay or a write's cost moves the clock on.
  void Advance(int64_t us) { clock_us_ += us; }

  // Gives the page the thread (Page::Sleep) and notes when.
  void Yield(int64_t us, bool wake_on_input);
  // True when the page has not had the thread for kYieldMs.
  bool YieldDue();
  // Whether the page is due a turn to keep the pace: how long to sleep then
  // (the clock's lead when it is kSleepAheadMs or more ahead, else 0); nothing
  // when it is not due.
  std::optional<int64_t> TurnDue();

  // Something happened: the next empty poll starts a new run with short naps.
  void Activity() {
    idle_polls_ = 0;
    nap_ms_ = kFirstNapMs;
    resting_ = false;
  }
  // A poll that found nothing: nap after a run of them (none while held-back
  // keys wait for the program's next look, `keys_waiting`; at rest, after
  // the longest nap, until input), else let the page in now and then.
  void IdlePoll(bool keys_waiting);
  unsigned long naps() const { return naps_; }

 private:
  Page& page_;
  int64_t clock_us_ = 0;
  int64_t start_us_ = 0;
  int64_t last_yield_us_ = 0;
  int idle_polls_ = 0;  // polls that found nothing since the last activity
  int64_t nap_ms_ = kFirstNapMs;
  bool resting_ = false;  // a nap of kMaxNapMs found nothing: wait for input
  unsigned long naps_ = 0;
};

}  // namespace vp::platform::web

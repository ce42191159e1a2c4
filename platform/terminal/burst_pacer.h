// The keyboard buffer of a machine whose keys come from a terminal, where
// several keys often arrive in one read: a paste, or two keystrokes in one
// network packet. The programs read a character and take another one already
// waiting behind it as a special key's extended code, so a burst must not be
// handed over all at once. Keys of a burst are held back and released one at
// a time, each kIntervalUs after the program took the previous one. Keys that
// arrive alone, and keys read while the program was busy (type-ahead), enter
// the buffer at once, as a PC's keyboard buffer took them.
//
// Needs nothing but the standard library: times are microseconds of a
// monotonic clock, passed in by the caller, so it runs on a fake clock in the
// tests and on any machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/console.h"

namespace vp::platform::terminal {

class BurstPacer {
 public:
  // The gap between two keys of a burst, counted from the moment the program
  // took the previous key: long enough that a program that looks for a
  // waiting key right after reading one finds none, short enough to go
  // unnoticed (a line of 50 pasted characters takes a second).
  static constexpr int64_t kIntervalUs = 20'000;
  // Keys kept at most; more are dropped, as a full keyboard buffer drops them.
  static constexpr size_t kLimit = 4096;

  // Whether the keys of one read form a burst: more than one key read while
  // the program was polling for keys. The read counts as made while polling
  // when the machine was waiting on the terminal for input and the input
  // came during the wait (`waited`), or when the machine had looked at
  // the terminal less than kBusyGapUs before (`since_last_look_us`): input
  // that was already there after a longer gap was typed while the program
  // was busy (a delay, paced writes, a file read).
  static constexpr int64_t kBusyGapUs = 5'000;
  static bool IsBurst(size_t keys, int64_t since_last_look_us, bool waited) {
    return keys > 1 && (waited || since_last_look_us < kBusyGapUs);
  }

  // A key read from the terminal: `paced` for a key of a burst (or of a
  // paste), else it is ready at once (behind any keys still held back, so
  // that the order stays as typed).
  void Add(const KeyEvent& key, bool paced);
  // True when a key is ready for the program at `now`. Never waits.
  bool Ready(int64_t now);
  // Takes the next key; only after Ready(now) said true.
  KeyEvent Take(int64_t now);
  // When the next held-back key becomes ready while no key is ready; nullopt
  // when no key is held back. A nap on the terminal should end then.
  std::optional<int64_t> NextDueUs() const;

  bool empty() const { return queue_.empty(); }
  size_t size() const { return queue_.size(); }
  void Clear();

 private:
  struct Entry {
    KeyEvent key;
    bool paced;
  };
  std::deque<Entry> queue_;
  size_t ready_ = 0;  // entries at the front that the program may take
  int64_t last_take_us_ = INT64_MIN / 2;
};

}  // namespace vp::platform::terminal

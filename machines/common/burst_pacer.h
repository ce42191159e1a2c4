// The keyboard buffer of a machine whose keys come from a terminal, where
// several keys often arrive in one read: a paste, or two keystrokes in one
// network packet. The programs read a character and take another one already
// waiting behind it as a special key's extended code, so a burst must not be
// handed over all at once. Keys of a burst are held back and handed over one
// at a time by the held-key rule (HeldKeyDueUs: kIntervalUs after the program
// took the previous key). Keys that arrive alone, and keys read while the
// program was busy (type-ahead), enter the buffer at once, as a PC's keyboard
// buffer took them.
//
// Nothing pairs with a key it did not come with: a key that arrives while
// held-back keys are still being handed out joins the end of the held keys
// and is handed over after them by the same rule. When the held keys are
// pasted text, a key typed by hand ends the paste instead: what of it was not
// handed over yet is dropped, and the key comes next. While the keys are
// withheld (the screen cannot be seen), nothing is handed over, and every key
// that comes is held back, to be handed over one at a time afterwards.
//
// Needs nothing but the standard library: times are microseconds of a
// monotonic clock, passed in by the caller, so it runs on a fake clock in the
// tests and on any machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include <vendaris/platform/console.h>

namespace vp::machines {

// How a key came.
enum class Arrival : uint8_t {
  kAlone,   // by itself, or typed ahead while the program was busy: ready at once
  kBurst,   // one of several keys of one read made while the program polled for keys
  kPasted,  // a character of pasted text
};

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

  // A key that came at `now`. False when the buffer is full and the key is
  // dropped.
  bool Add(const platform::KeyEvent& key, Arrival how, int64_t now);
  // True when a key is ready for the program at `now`. Never waits.
  bool Ready(int64_t now);
  // Takes the next key; only after Ready(now) said true.
  platform::KeyEvent Take(int64_t now);
  // When the next held-back key becomes ready while no key is ready; nullopt
  // when no key is held back, or while the keys are withheld. A nap on the
  // terminal should end then.
  std::optional<int64_t> NextDueUs() const;
  // Withholds every key (on) or lets them go again (off).
  void Withhold(bool on) { withheld_ = on; }
  bool withheld() const { return withheld_; }

  bool empty() const { return queue_.empty(); }
  size_t size() const { return queue_.size(); }
  void Clear();

 private:
  struct Entry {
    platform::KeyEvent key;
    bool held;    // handed over by the held-key rule
    bool pasted;  // a character of pasted text
  };
  // The held-key rule: when the held-back key at the front may be handed over.
  int64_t HeldKeyDueUs() const { return last_take_us_ + kIntervalUs; }
  // Held-back keys are being handed out at `now`: some wait, or the program
  // took one so recently that a key added now would be taken as its second code.
  bool HandingOutHeldKeys(int64_t now) const;
  // Drops the pasted keys that the program has not been told of.
  void EndPaste();

  std::deque<Entry> queue_;
  size_t ready_ = 0;  // entries at the front that the program may take
  int64_t last_take_us_ = INT64_MIN / 2;
  bool last_take_held_ = false;
  bool withheld_ = false;
};

}  // namespace vp::machines

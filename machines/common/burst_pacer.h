// The keyboard buffer of a machine whose keys come from a terminal, where
// several keys often arrive in one read: a paste, or two keystrokes in one
// network packet. The programs read a character and take another one already
// waiting behind it as a special key's extended code, so a burst must not be
// handed over all at once. Keys of a burst are held back and handed over one
// at a time by the held-key rule: the next held key goes once the program,
// after taking the previous one, has asked for keys and found none waiting
// (a key test said no, or a key read found none ready and waits). A program
// that looks for a second code right after a key finds none, however fast
// it is, and a burst goes as fast as the program takes its keys. Keys that
// arrive alone, and keys read while the program was busy (type-ahead), enter
// the buffer at once, as a PC's keyboard buffer took them.
//
// Nothing pairs with a key it did not come with: a key that arrives while
// held-back keys are still being handed out (some wait, or the program took
// the last of them and has not looked again) joins the end of the held keys
// and is handed over after them by the same rule. When the held keys are
// pasted text, a key typed by hand ends the paste instead: what of it was not
// handed over yet is dropped, and the key comes next. While the keys are
// withheld (the screen cannot be seen), nothing is handed over, and every key
// that comes is held back, to be handed over one at a time afterwards.
//
// The rule counts the program's looks, not time: it needs no clock and
// nothing but the standard library, and runs the same in the tests and on
// any machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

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

  // A key that came. False when the buffer is full and the key is dropped.
  bool Add(const platform::KeyEvent& key, Arrival how);
  // True when a key is ready for the program. Never waits.
  bool Ready();
  // Takes the next key; only after Ready() said true.
  platform::KeyEvent Take();
  // The program was told that no key waits, or waits for one: it is
  // waiting again, and the next held-back key may go. The machine calls it
  // where the program sees the answer (a key test that returns false, a key
  // read that finds none ready), never between two looks of one call.
  void FoundNone() { looked_ = true; }
  // Keys wait that are not ready, and the program gets the next one at its
  // next look (they are not withheld): a nap on the terminal must not wait.
  bool Waiting() const;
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
  // Held-back keys are being handed out: some wait, or the program took one
  // and has not looked again, so that a key added now would be taken as its
  // second code.
  bool HandingOutHeldKeys() const;
  // Drops the pasted keys that the program has not been told of.
  void EndPaste();

  std::deque<Entry> queue_;
  size_t ready_ = 0;  // entries at the front that the program may take
  bool last_take_held_ = false;
  bool looked_ = true;  // the program found no key waiting since its last take
  bool withheld_ = false;
};

}  // namespace vp::machines

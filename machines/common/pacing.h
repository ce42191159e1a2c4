// The timing of the emulated PC in a real terminal: the cost of the video
// writes, when busy polling may sleep, and when the speaker rings the bell.
// Times are microseconds of a monotonic clock, passed in by the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <vendaris/platform/video.h>

namespace vp::machines {

// The screen writes of a period PC took time, which is what made the explode
// and implode animations visible. Each write is charged what it cost there;
// the caller sleeps whenever the charged time runs ahead of the clock.
class WritePacer {
 public:
  // What the write cost there (PeriodWriteCostNs), in whole microseconds.
  static int64_t CostUs(platform::VideoWrite kind, unsigned cells) {
    return static_cast<int64_t>(platform::PeriodWriteCostNs(kind, cells) / 1000);
  }

  explicit WritePacer(bool enabled) : enabled_(enabled) {}
  // How far the clock may run ahead of the charged time and still count as
  // the same burst of writes: a sleep that ends late, or the time spent
  // presenting a frame, is made up by the writes that follow.
  static constexpr int64_t kSlackUs = 20'000;

  // Charges a write made at `now`; returns the time at which the emulated PC
  // would have finished it (earlier than now while catching up).
  int64_t Charge(platform::VideoWrite kind, unsigned cells, int64_t now);
  // Charges a batch of `writes` one-cell writes, `cells` of which landed, as
  // those writes one after another would have been.
  int64_t ChargeWrites(platform::VideoWrite kind, unsigned writes, unsigned cells, int64_t now);
  // When the emulated PC is done with the writes so far: the charged time
  // while the clock is within the slack of it, else now.
  int64_t DoneAt(int64_t now) const {
    return enabled_ && now - busy_until_ <= kSlackUs ? busy_until_ : now;
  }
  // A wait of the program ended at `until` on the emulated PC's clock.
  void Waited(int64_t until) {
    if (enabled_ && until > busy_until_) busy_until_ = until;
  }

 private:
  bool enabled_;
  int64_t busy_until_ = 0;
};

// The programs poll busily (a key test, then a mouse read, again and again).
// A key test must answer at once, so the backend sleeps on the terminal only
// when polls keep finding nothing: more than kIdleRun within kWindowUs, with
// no key, input or output in between. The run then lasts, one nap per poll,
// until something happens or the program stops polling for a while (it did
// other work: a gap longer than the last nap and kGapUs). The naps grow while
// nothing happens, from kFirstNapUs doubling; one that would pass
// kLongestNapUs lasts until something happens (kUntilInput): a program that
// only polls the keyboard and the mouse has nothing to do until input comes,
// and is not woken at all. The short naps before it let a program that does
// work the machine cannot see between its polls go on meanwhile. A program
// that does something between its polls that needs no nap to end (a tone, a
// delay that takes no time: the siren under `fast`) is not at rest: its naps
// stay at kLongestNapUs. Input ends a nap at once.
class PollGovernor {
 public:
  static constexpr size_t kIdleRun = 8;
  static constexpr int64_t kWindowUs = 50'000;
  static constexpr int64_t kFirstNapUs = 10'000;
  static constexpr int64_t kLongestNapUs = 1'000'000;
  static constexpr int64_t kGapUs = 5'000;
  // A nap with no end but input, a signal or a resize.
  static constexpr int64_t kUntilInput = std::numeric_limits<int64_t>::max();

  // Something happened (a key was read, input arrived, the screen changed).
  void Activity() {
    count_ = 0;
    nap_ = 0;
    stirred_ = false;
  }
  // The program did something between its polls that is no activity but
  // shows it is not at rest (a tone, a delay that takes no time).
  void Stirred() { stirred_ = true; }
  // A poll at `now` that found nothing: how long the caller may nap, in
  // microseconds (0: answer at once; kUntilInput: until something happens).
  int64_t IdlePoll(int64_t now);

 private:
  std::array<int64_t, kIdleRun + 1> times_{};
  size_t count_ = 0;      // idle polls in the run so far
  int64_t nap_ = 0;       // the last nap granted; 0 while not napping
  int64_t last_ = 0;      // the last idle poll while napping
  bool stirred_ = false;  // the program did more than poll since the last activity
};

// The PC speaker in a terminal: a tone that starts rings the bell once, and
// a sweep of tones (frequency changes without silence) stays one bell. Bells
// closer than kGapUs are not rung again, so short beeps never make a stream.
class SpeakerBell {
 public:
  static constexpr int64_t kGapUs = 100'000;

  // Returns true when the terminal bell should ring now.
  bool Sound(int64_t now);
  void NoSound() { sounding_ = false; }
  // Character 7 of the text output.
  bool Bell(int64_t now);
  bool sounding() const { return sounding_; }

 private:
  bool Ring(int64_t now);
  bool sounding_ = false;
  bool rung_ = false;
  int64_t last_ring_ = 0;
};

}  // namespace vp::machines

// The timing of the emulated PC in a real terminal: the cost of the video
// writes, when busy polling may sleep, and when the speaker rings the bell.
// Times are microseconds of a monotonic clock, passed in by the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/video.h"

namespace vp::platform::terminal {

// The screen writes of a period PC took time, which is what made the explode
// and implode animations visible. Each write is charged what it cost there;
// the caller sleeps whenever the charged time runs ahead of the clock.
class WritePacer {
 public:
  // A positioned write: the address computed once, then its cells.
  static constexpr int64_t kPositionedUs = 50;
  static constexpr int64_t kPositionedCellNs = 1500;
  // A block fill or copy of a whole text window: one fast string store per row.
  static constexpr int64_t kBlockUs = 10;
  static constexpr int64_t kBlockCellNs = 150;

  static int64_t CostUs(VideoWrite kind, unsigned cells);

  explicit WritePacer(bool enabled) : enabled_(enabled) {}
  // Charges a write made at `now`; returns the time at which the emulated PC
  // would have finished it (never earlier than now).
  int64_t Charge(VideoWrite kind, unsigned cells, int64_t now);
  // The time the writes so far are done (now when nothing is outstanding).
  int64_t DoneAt(int64_t now) const { return busy_until_ > now ? busy_until_ : now; }

 private:
  bool enabled_;
  int64_t busy_until_ = 0;
};

// The programs poll busily (a key test, then a mouse read, again and again).
// A key test must answer at once, so the backend sleeps on the terminal only
// when polls keep finding nothing: more than kIdleRun within kWindowUs, with
// no key, input or output in between.
class PollGovernor {
 public:
  static constexpr size_t kIdleRun = 8;
  static constexpr int64_t kWindowUs = 50'000;
  // How long one nap may last; input ends it at once.
  static constexpr int kNapMs = 8;

  // Something happened (a key was read, input arrived, the screen changed).
  void Activity() { count_ = 0; }
  // A poll at `now` that found nothing. True when the caller may nap.
  bool IdlePoll(int64_t now);

 private:
  std::array<int64_t, kIdleRun + 1> times_{};
  size_t count_ = 0;  // idle polls in the run so far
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

}  // namespace vp::platform::terminal

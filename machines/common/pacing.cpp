#include <vendaris/machines/common/pacing.h>

#include <algorithm>

namespace vp::machines {

int64_t WritePacer::Charge(platform::VideoWrite kind, unsigned cells, int64_t now) {
  if (!enabled_) return now;
  // A write long after the last one starts a new burst at the clock.
  if (now - busy_until_ > kSlackUs) busy_until_ = now;
  busy_until_ += CostUs(kind, cells);
  return busy_until_;
}

int64_t WritePacer::ChargeWrites(platform::VideoWrite kind, unsigned writes, unsigned cells,
                                 int64_t now) {
  if (!enabled_) return now;
  if (now - busy_until_ > kSlackUs) busy_until_ = now;
  busy_until_ += int64_t{cells} * CostUs(kind, 1) + int64_t{writes - cells} * CostUs(kind, 0);
  return busy_until_;
}

int64_t PollGovernor::IdlePoll(int64_t now) {
  if (nap_ > 0) {
    // A nap until input ends when something comes, which the caller reports
    // as activity; a poll that follows one without it goes on resting.
    if (nap_ == kUntilInput || now - last_ <= nap_ + kGapUs) {
      last_ = now;
      if (nap_ != kUntilInput) {
        const int64_t next = 2 * nap_;
        nap_ = next <= kLongestNapUs ? next : stirred_ ? kLongestNapUs : kUntilInput;
      } else if (stirred_) {
        nap_ = kLongestNapUs;
      }
      return nap_;
    }
    Activity();  // the program did other work meanwhile: a new run
  }
  times_[count_ % times_.size()] = now;
  ++count_;
  if (count_ < times_.size()) return 0;
  // The oldest of the last kIdleRun + 1 idle polls.
  const int64_t oldest = times_[count_ % times_.size()];
  if (now - oldest > kWindowUs) return 0;
  last_ = now;
  nap_ = kFirstNapUs;
  return nap_;
}

bool SpeakerBell::Ring(int64_t now) {
  if (rung_ && now - last_ring_ < kGapUs) return false;
  rung_ = true;
  last_ring_ = now;
  return true;
}

bool SpeakerBell::Sound(int64_t now) {
  if (sounding_) return false;
  sounding_ = true;
  return Ring(now);
}

bool SpeakerBell::Bell(int64_t now) { return Ring(now); }

}  // namespace vp::machines

/*
 * Keeps time for three things without sleeping or ringing anything itself: video writes push a
 * finish time forward, idle polls fill a ring of recent times, and bell requests are checked
 * against the last one rung. The caller passes the clock in and acts on the result.
 */
#include "platform/terminal/pacing.h"

namespace vp::platform::terminal {

int64_t WritePacer::CostUs(VideoWrite kind, unsigned cells) {
  const auto n = static_cast<int64_t>(cells);
  switch (kind) {
    case VideoWrite::Block:
      return kBlockUs + n * kBlockCellNs / 1000;
    case VideoWrite::Positioned:
    case VideoWrite::Text:
      return kPositionedUs + n * kPositionedCellNs / 1000;
  }
  return 0;
}

int64_t WritePacer::Charge(VideoWrite kind, unsigned cells, int64_t now) {
  if (!enabled_) return now;
  busy_until_ = DoneAt(now) + CostUs(kind, cells);
  return busy_until_;
}

bool PollGovernor::IdlePoll(int64_t now) {
  times_[count_ % times_.size()] = now;
  ++count_;
  // With nine slots, the ninth idle poll in a row is the first that can return true.
  if (count_ < times_.size()) return false;
  // The oldest of the last kIdleRun + 1 idle polls.
  const int64_t oldest = times_[count_ % times_.size()];
  return now - oldest <= kWindowUs;
}

bool SpeakerBell::Ring(int64_t now) {
  if (rung_ && now - last_ring_ < kGapUs) return false;
  rung_ = true;
  last_ring_ = now;
  return true;
}

bool SpeakerBell::Sound(int64_t now) {
  if (sounding_) return false;
  // Set even when Ring refuses, so a tone that starts too soon stays silent for its whole length.
  sounding_ = true;
  return Ring(now);
}

bool SpeakerBell::Bell(int64_t now) { return Ring(now); }

}  // namespace vp::platform::terminal

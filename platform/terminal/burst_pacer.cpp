#include "platform/terminal/burst_pacer.h"

namespace vp::platform::terminal {

void BurstPacer::Add(const KeyEvent& key, bool paced) {
  if (queue_.size() >= kLimit) return;
  queue_.push_back({key, paced});
}

bool BurstPacer::Ready(int64_t now) {
  while (ready_ < queue_.size()) {
    const Entry& e = queue_[ready_];
    if (e.paced) {
      // One key of a burst at a time, and only once the program has taken
      // every key before it and the interval since the last one has passed.
      if (ready_ != 0 || now - last_take_us_ < kIntervalUs) break;
    }
    ++ready_;
  }
  return ready_ != 0;
}

KeyEvent BurstPacer::Take(int64_t now) {
  const KeyEvent k = queue_.front().key;
  queue_.pop_front();
  if (ready_ > 0) --ready_;
  last_take_us_ = now;
  return k;
}

std::optional<int64_t> BurstPacer::NextDueUs() const {
  if (ready_ >= queue_.size()) return std::nullopt;
  if (!queue_[ready_].paced) return INT64_MIN / 2;  // added since the last look: due now
  return last_take_us_ + kIntervalUs;
}

void BurstPacer::Clear() {
  queue_.clear();
  ready_ = 0;
}

}  // namespace vp::platform::terminal

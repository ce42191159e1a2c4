#include <vendaris/machines/common/burst_pacer.h>

#include <algorithm>

namespace vp::machines {

bool BurstPacer::HandingOutHeldKeys(int64_t now) const {
  if (!queue_.empty()) return queue_.back().held;
  return last_take_held_ && now < HeldKeyDueUs();
}

void BurstPacer::EndPaste() {
  // Keys the program was told are ready stay: they count as handed out.
  const auto from = queue_.begin() + static_cast<std::ptrdiff_t>(ready_);
  queue_.erase(std::remove_if(from, queue_.end(), [](const Entry& e) { return e.pasted; }),
               queue_.end());
}

bool BurstPacer::Add(const platform::KeyEvent& key, Arrival how, int64_t now) {
  const bool pasted = how == Arrival::kPasted;
  if (!pasted) EndPaste();
  if (queue_.size() >= kLimit) return false;
  const bool held = how != Arrival::kAlone || withheld_ || HandingOutHeldKeys(now);
  queue_.push_back({key, held, pasted});
  return true;
}

bool BurstPacer::Ready(int64_t now) {
  if (withheld_) return false;
  while (ready_ < queue_.size()) {
    const Entry& e = queue_[ready_];
    if (e.held) {
      // One held key at a time, and only once the program has taken every
      // key before it and the held-key rule lets it go.
      if (ready_ != 0 || now < HeldKeyDueUs()) break;
    }
    ++ready_;
  }
  return ready_ != 0;
}

platform::KeyEvent BurstPacer::Take(int64_t now) {
  const Entry e = queue_.front();
  queue_.pop_front();
  if (ready_ > 0) --ready_;
  last_take_us_ = now;
  last_take_held_ = e.held;
  return e.key;
}

std::optional<int64_t> BurstPacer::NextDueUs() const {
  if (withheld_ || ready_ >= queue_.size()) return std::nullopt;
  if (!queue_[ready_].held) return INT64_MIN / 2;  // added since the last look: due now
  return HeldKeyDueUs();
}

void BurstPacer::Clear() {
  queue_.clear();
  ready_ = 0;
  last_take_held_ = false;
  withheld_ = false;
}

}  // namespace vp::machines

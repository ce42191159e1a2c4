#include <vendaris/machines/common/burst_pacer.h>

#include <algorithm>

namespace vp::machines {

bool BurstPacer::HandingOutHeldKeys() const {
  if (!queue_.empty()) return queue_.back().held;
  return last_take_held_ && !looked_;
}

void BurstPacer::EndPaste() {
  // Keys the program was told are ready stay: they count as handed out.
  const auto from = queue_.begin() + static_cast<std::ptrdiff_t>(ready_);
  queue_.erase(std::remove_if(from, queue_.end(), [](const Entry& e) { return e.pasted; }),
               queue_.end());
}

bool BurstPacer::Add(const platform::KeyEvent& key, Arrival how) {
  const bool pasted = how == Arrival::kPasted;
  if (!pasted) EndPaste();
  if (queue_.size() >= kLimit) return false;
  const bool held = how != Arrival::kAlone || withheld_ || HandingOutHeldKeys();
  queue_.push_back({key, held, pasted});
  return true;
}

bool BurstPacer::Ready() {
  if (withheld_) return false;
  while (ready_ < queue_.size()) {
    const Entry& e = queue_[ready_];
    if (e.held) {
      // One held key at a time, and only once the program has taken every
      // key before it and has found no key waiting since.
      if (ready_ != 0 || !looked_) break;
    }
    ++ready_;
  }
  return ready_ != 0;
}

platform::KeyEvent BurstPacer::Take() {
  const Entry e = queue_.front();
  queue_.pop_front();
  if (ready_ > 0) --ready_;
  last_take_held_ = e.held;
  looked_ = false;
  return e.key;
}

bool BurstPacer::Waiting() const { return !withheld_ && ready_ < queue_.size(); }

void BurstPacer::Clear() {
  queue_.clear();
  ready_ = 0;
  last_take_held_ = false;
  looked_ = true;
  withheld_ = false;
}

}  // namespace vp::machines

/*
 * Keeps a click visible when press and release both fall between two reads: Changed records it,
 * Waiting tests for it and Read hands it out once, added to the buttons held. All times must come
 * from the same clock.
 */
#include "platform/terminal/click_rule.h"

namespace vp::platform::terminal {

void ClickRule::Changed(uint16_t before, uint16_t after, int64_t now) {
  const auto pressed = static_cast<uint16_t>(after & ~before);
  const auto released = static_cast<uint16_t>(before & ~after);
  pressed_since_ = static_cast<uint16_t>(pressed_since_ | pressed);
  for (int b = 0; b < kButtons; ++b) {
    const auto bit = static_cast<uint16_t>(1u << b);
    // A release of a press that came after the last read: a click.
    if ((released & bit) && (pressed_since_ & bit)) {
      clicks_ = static_cast<uint16_t>(clicks_ | bit);
      clicked_at_[static_cast<size_t>(b)] = now;
    }
  }
}

bool ClickRule::Waiting(int64_t now) const {
  for (int b = 0; b < kButtons; ++b)
    if ((clicks_ & (1u << b)) && now - clicked_at_[static_cast<size_t>(b)] <= kLifeUs) return true;
  return false;
}

uint16_t ClickRule::Read(uint16_t held, int64_t now) {
  uint16_t shown = held;
  for (int b = 0; b < kButtons; ++b) {
    const auto bit = static_cast<uint16_t>(1u << b);
    if ((clicks_ & bit) && now - clicked_at_[static_cast<size_t>(b)] <= kLifeUs)
      shown = static_cast<uint16_t>(shown | bit);
  }
  // Expired clicks are dropped here too, not only those just shown.
  clicks_ = 0;
  pressed_since_ = 0;
  return shown;
}

void ClickRule::Reset() {
  pressed_since_ = 0;
  clicks_ = 0;
}

}  // namespace vp::platform::terminal

/*
 * Stamps tones and bells with emulated time and passes them to the page, except that fast mode
 * parks a tone until the program waits for a key.
 */
#include <vendaris/machines/web/internal/page_speaker.h>

#include <vendaris/machines/web/internal/emulated_clock.h>
#include <vendaris/machines/web/page.h>

namespace vp::platform::web {

void PageSpeaker::Play(uint16_t hz) {
  clock_.Sync();
  if (tones_.size() >= kToneLogLimit)
    tones_.erase(tones_.begin(), tones_.begin() + static_cast<long>(kToneLogLimit / 2));
  tones_.push_back({clock_.emulated_ms(), hz});
  if (fast_ && hz != 0) {
    held_hz_ = hz;
    return;
  }
  // In fast mode only silence gets here, and it discards a parked tone the page never heard.
  held_hz_ = 0;
  if (fast_ && !sounding_) return;  // silent already
  sounding_ = hz != 0;
  page_.Tone(hz, clock_.now_us());
}

void PageSpeaker::Waiting() {
  if (held_hz_ == 0) return;
  clock_.Sync();
  page_.Tone(held_hz_, clock_.now_us());
  sounding_ = true;
  held_hz_ = 0;
}

void PageSpeaker::Bell() {
  clock_.Sync();
  ++bells_;
  page_.Bell(clock_.now_us());
}

}  // namespace vp::platform::web

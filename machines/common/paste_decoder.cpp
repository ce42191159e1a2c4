/*
 * Filters a paste character by character and counts what it would type against what was typed.
 * Begin resets the state of one paste but leaves the session's totals and a cut not yet told
 * alone. Once Char or Refused has cut the paste, further characters are counted but not returned.
 */
#include <vendaris/machines/common/paste_decoder.h>

#include <utility>

namespace vp::machines {

void PasteDecoder::Begin(int64_t now) {
  active_ = true;
  after_cr_ = false;
  last_us_ = now;
  length_ = 0;
  kept_ = 0;
  cut_ = false;
}

bool PasteDecoder::Active(int64_t now) {
  if (active_ && now - last_us_ > kQuietUs) active_ = false;
  return active_;
}

void PasteDecoder::Cut() {
  cut_ = true;
  cut_untold_ = true;
  ++cuts_.pastes;
}

std::optional<char32_t> PasteDecoder::Char(char32_t cp, int64_t now) {
  Touch(now);
  const bool was_cr = after_cr_;
  after_cr_ = cp == U'\r';
  char32_t typed = cp;
  if (cp == U'\r' || cp == U'\n') {
    // The CR already gave the Enter. CR LF LF gives two, since the first LF clears the mark.
    if (cp == U'\n' && was_cr) return std::nullopt;
    typed = kEnter;
  } else if (cp == U'\t') {
    typed = U' ';
  } else if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
    return std::nullopt;  // C0 controls, DEL and the C1 controls
  }
  ++length_;
  // A paste of exactly 4096 characters is not cut; the next one cuts it.
  if (!cut_ && kept_ == kCharLimit) Cut();
  if (cut_) {
    NoteCut();
    return std::nullopt;
  }
  ++kept_;
  return typed;
}

void PasteDecoder::Refused() {
  if (cut_ || kept_ == 0) return;
  // Char had counted the refused character as typed; length_ still includes it.
  --kept_;
  Cut();
  NoteCut();
}

void PasteDecoder::NoteCut() {
  cuts_.last = length_;
  cuts_.last_kept = kept_;
  if (length_ > cuts_.longest) {
    cuts_.longest = length_;
    cuts_.longest_kept = kept_;
  }
}

void PasteDecoder::Other(int64_t now) {
  Touch(now);
  after_cr_ = false;
}

bool PasteDecoder::TakeCut() { return std::exchange(cut_untold_, false); }

}  // namespace vp::machines

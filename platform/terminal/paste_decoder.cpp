/*
 * Turns the characters between two paste markers into typed ones. Begin opens a paste, Char and
 * Other each restart the quiet timer and add to the byte count, and Active, asked before each
 * item, closes the paste when the quiet time is exceeded or the byte limit reached.
 */
#include "platform/terminal/paste_decoder.h"

namespace vp::platform::terminal {

namespace {

size_t Utf8Length(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

}  // namespace

void PasteDecoder::Begin(int64_t now) {
  active_ = true;
  after_cr_ = false;
  last_us_ = now;
  bytes_ = 0;
}

bool PasteDecoder::Active(int64_t now) {
  if (active_ && (now - last_us_ > kQuietUs || bytes_ >= kByteLimit)) active_ = false;
  return active_;
}

void PasteDecoder::Touch(int64_t now, size_t bytes) {
  last_us_ = now;
  bytes_ += bytes;
}

std::optional<char32_t> PasteDecoder::Char(char32_t cp, int64_t now) {
  Touch(now, Utf8Length(cp));
  // Taken before after_cr_ is overwritten: CR LF gives one Enter, LF LF gives two.
  const bool was_cr = after_cr_;
  after_cr_ = cp == U'\r';
  if (cp == U'\r') return kEnter;
  if (cp == U'\n') {
    if (was_cr) return std::nullopt;
    return kEnter;
  }
  if (cp == U'\t') return U' ';
  // C0 controls, DEL and the C1 controls.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return std::nullopt;
  return cp;
}

void PasteDecoder::Other(int64_t now) {
  Touch(now, 1);
  after_cr_ = false;
}

}  // namespace vp::platform::terminal

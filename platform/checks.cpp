/*
 * Delivers call reports to a handler the program sets, and tests whether bytes read as UTF-8.
 */
#include <vendaris/platform/checks.h>

#include <stdexcept>
#include <utility>

#include <vendaris/platform/cp866.h>

namespace vp::platform {

std::string CallReport::Text() const { return call + "(" + arguments + "): " + reason; }

void CallChecks::On(Handler handler) {
  handler_ = std::move(handler);
  // An empty handler leaves the flag false, so Report never invokes an empty std::function, which
  // would throw.
  on_ = static_cast<bool>(handler_);
}

void CallChecks::Off() {
  handler_ = nullptr;
  on_ = false;
}

void CallChecks::Report(const CallReport& report) const {
  if (on_) handler_(report);
}

void ThrowCallReport(const CallReport& report) { throw std::logic_error(report.Text()); }

bool LooksLikeUtf8(std::string_view bytes) {
  bool multi_byte = false;
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t at = i;
    // A genuine U+FFFD advances three bytes; only a one-byte step marks an invalid sequence.
    if (detail::DecodeUtf8(bytes, i) == 0xFFFD && i == at + 1) return false;
    multi_byte = true;
  }
  return multi_byte;
}

}  // namespace vp::platform

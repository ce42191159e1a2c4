#include "machines/web/machine.h"

#include <algorithm>
#include <exception>
#include <new>

#include "platform/cp866.h"
#include "machines/common/pacing.h"

namespace vp::platform::web {

WebMachine::WebMachine(WebSettings settings, Page& page, PrinterBios& printer)
    : settings_(settings), page_(page), printer_(printer), crt_(video_, *this) {
  video_.SetObserver(this);
}

// ---- time -----------------------------------------------------------------

int64_t WebMachine::Sync() {
  const int64_t now = page_.NowUs();
  if (now - clock_us_ > kSlackMs * 1000) clock_us_ = now;
  return now;
}

void WebMachine::KeepPace() {
  const int64_t now = page_.NowUs();
  const int64_t ahead = clock_us_ - now;
  const bool far_ahead = ahead >= kSleepAheadMs * 1000;
  if (far_ahead || now - last_yield_us_ >= kYieldMs * 1000) {
    PresentIfDirty();
    Yield(far_ahead ? ahead : 0, false);
  }
}

void WebMachine::Yield(int64_t us, bool wake_on_input) {
  page_.Sleep(us, wake_on_input);
  last_yield_us_ = page_.NowUs();
}

bool WebMachine::YieldDue() { return page_.NowUs() - last_yield_us_ >= kYieldMs * 1000; }

int64_t WebMachine::UntilNextKeyUs() {
  const std::optional<int64_t> due = keys_.NextDueUs();
  return due ? std::max<int64_t>(0, *due - page_.NowUs()) : -1;
}

void WebMachine::IdlePoll() {
  if (++idle_polls_ > kIdleRun) {
    ++naps_;
    int64_t nap_us = nap_ms_ * 1000;
    if (const int64_t due = UntilNextKeyUs(); due >= 0) nap_us = std::min(nap_us, due);
    Yield(nap_us, true);
    nap_ms_ = std::min(nap_ms_ * 2, kMaxNapMs);
  } else if (YieldDue()) {
    Yield(0, true);
  }
}

void WebMachine::Delay(uint16_t ms) {
  PresentIfDirty();
  if (settings_.fast) {
    // A delay that takes no time is no activity: a loop of delays and key
    // tests (the siren) must still let the key tests nap when nothing comes.
    if (YieldDue()) Yield(0, false);
    return;
  }
  Activity();
  Sync();
  clock_us_ += int64_t{ms} * 1000;
  KeepPace();
}

// ---- keyboard -------------------------------------------------------------

// A key of the browser comes alone: ready at once, unless held-back keys are
// still being handed out (it then waits its turn behind them, or ends a paste).
bool WebMachine::KeyDown(const BrowserKey& key) {
  const KeyVerdict verdict = MapBrowserKey(key);
  if (verdict.pc) keys_.Add(*verdict.pc, machines::Arrival::kAlone, page_.NowUs());
  return verdict.taken;
}

bool WebMachine::Paste(std::u32string_view text) {
  const int64_t now = page_.NowUs();
  paste_.Begin(now);
  for (const char32_t cp : text) {
    const std::optional<char32_t> typed = paste_.Char(cp, now);
    if (!typed) continue;
    const std::optional<uint8_t> code = *typed == machines::PasteDecoder::kEnter
                                            ? std::optional<uint8_t>(13)
                                            : Cp866FromUnicode(*typed);
    if (code && !keys_.Add({*code, 0}, machines::Arrival::kPasted, now)) paste_.Refused();
  }
  paste_.End();
  return paste_.TakeCut();
}

bool WebMachine::KeyAvailable() {
  if (KeyReady()) return true;
  PresentIfDirty();
  IdlePoll();
  if (!KeyReady()) return false;
  Activity();
  return true;
}

KeyEvent WebMachine::TakeKey() {
  Activity();
  while (!KeyReady()) {
    PresentIfDirty();
    Yield(UntilNextKeyUs(), true);
  }
  return keys_.Take(page_.NowUs());
}

// ---- speaker --------------------------------------------------------------

void WebMachine::LogTone(uint16_t hz) {
  if (tones_.size() >= kToneLogLimit)
    tones_.erase(tones_.begin(), tones_.begin() + static_cast<long>(kToneLogLimit / 2));
  tones_.push_back({emulated_ms(), hz});
}

void WebMachine::Sound(uint16_t hz) {
  Sync();
  LogTone(hz);
  page_.Tone(hz, clock_us_);
}

void WebMachine::NoSound() {
  Sync();
  LogTone(0);
  page_.Tone(0, clock_us_);
}

void WebMachine::Bell() {
  Sync();
  ++bells_;
  page_.Bell(clock_us_);
}

// ---- mouse ----------------------------------------------------------------

uint16_t WebMachine::Reset() {
  if (!mouse_enabled) return 0;
  mouse_.Reset();
  return 0xFFFF;
}

MouseStatus WebMachine::Read() {
  if (!mouse_.has_unread(page_.NowUs()) && keys_.empty()) IdlePoll();
  if (mouse_.has_unread(page_.NowUs())) Activity();
  return mouse_.Read(page_.NowUs());
}

// ---- screen ---------------------------------------------------------------

void WebMachine::Present() {
  page_.Present();
  dirty_ = false;
  last_present_us_ = page_.NowUs();
}

void WebMachine::PresentIfDirty() {
  // Every write and cursor move reaches the machine as an observer call,
  // which marks the screen dirty.
  if (dirty_) Present();
}

void WebMachine::OnVideoWrite(VideoWrite kind, unsigned cells) {
  dirty_ = true;
  Activity();
  if (settings_.fast) {
    if (YieldDue()) {
      Present();
      Yield(0, false);
    }
    return;
  }
  const int64_t now = Sync();
  clock_us_ += machines::WritePacer::CostUs(kind, cells);
  // The display refreshes on a clock of its own: a short burst of writes is
  // mostly seen whole, a long one (an animation) step by step.
  if (now / kFrameUs != last_present_us_ / kFrameUs) Present();
  KeepPace();
}

// ---- the run --------------------------------------------------------------

int WebMachine::Run(const std::function<int(Platform&)>& program) {
  running_ = true;
  error_.clear();
  tones_.clear();
  start_us_ = clock_us_ = last_yield_us_ = page_.NowUs();
  int code = 0;
  Platform pc = platform();
  try {
    code = program(pc);
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const std::bad_alloc&) {
    error_ = "Runtime error 203: heap overflow.";
    code = kExitHeapOverflow;
  } catch (const std::exception& e) {
    error_ = std::string("internal error: ") + e.what();
    code = kExitInternalError;
  } catch (...) {
    error_ = "internal error: an exception of unknown type";
    code = kExitInternalError;
  }
  running_ = false;
  Present();
  return code;
}

}  // namespace vp::platform::web

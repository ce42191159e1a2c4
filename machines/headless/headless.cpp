#include "machines/headless/headless.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/keys.h"

namespace vp::platform {

HeadlessMachine::HeadlessMachine() : crt_(video_, *this) { video_.SetObserver(this); }

// ---- keyboard script

void HeadlessMachine::InsertKey(uint64_t at_ms, KeyEvent key) {
  // Keys stay in time order; keys of the same time keep the order they were scripted in.
  const auto pos = std::upper_bound(keys_.begin(), keys_.end(), at_ms,
                                    [](uint64_t t, const ScriptedKey& k) { return t < k.at_ms; });
  keys_.insert(pos, ScriptedKey{at_ms, key});
  ++script_version_;
  Progress();
}

void HeadlessMachine::Key(uint8_t ch) { InsertKey(now_ms_, KeyEvent{ch, 0}); }
void HeadlessMachine::Special(uint8_t ext) { InsertKey(now_ms_, KeyEvent{0, ext}); }
void HeadlessMachine::Keys(std::string_view cp866_chars) {
  for (const char c : cp866_chars) Key(static_cast<uint8_t>(c));
}
void HeadlessMachine::KeyAt(uint64_t at_ms, uint8_t ch) { InsertKey(at_ms, KeyEvent{ch, 0}); }

uint64_t HeadlessMachine::Type(std::string_view cp866_chars, uint64_t interval_ms) {
  uint64_t at = keys_.empty() ? now_ms_ : std::max(now_ms_, keys_.back().at_ms);
  for (const char c : cp866_chars) {
    at += interval_ms;
    InsertKey(at, KeyEvent{static_cast<uint8_t>(c), 0});
  }
  return at;
}
void HeadlessMachine::SpecialAt(uint64_t at_ms, uint8_t ext) { InsertKey(at_ms, KeyEvent{0, ext}); }

int HeadlessMachine::Run(const std::function<int(Platform&)>& program) {
  Platform pc = platform();
  try {
    return program(pc);
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

// ---- mouse and printer scripts

void HeadlessMachine::MouseState(uint16_t buttons, uint16_t x, uint16_t y, uint64_t at_ms) {
  mouse_script_.push_back(ScriptedMouse{at_ms, MouseStatus{buttons, x, y}});
  ++script_version_;
  Progress();
}

void HeadlessMachine::PrinterStatuses(std::vector<uint8_t> statuses) {
  if (statuses.empty()) return;
  status_script_.assign(statuses.begin(), statuses.end());
  ++script_version_;
  Progress();
}

void HeadlessMachine::PrintResults(std::vector<uint8_t> results) {
  if (results.empty()) return;
  print_script_.assign(results.begin(), results.end());
  ++script_version_;
  Progress();
}

// ---- waiting

uint64_t HeadlessMachine::NextEventTime() const {
  uint64_t next = kNever;
  for (const auto& k : keys_) {
    if (k.at_ms > now_ms_) {
      next = k.at_ms;  // keys are in time order: the first later one is the earliest
      break;
    }
  }
  if (!mouse_script_.empty() && mouse_script_.front().at_ms > now_ms_)
    next = std::min(next, mouse_script_.front().at_ms);
  return next;
}

void HeadlessMachine::AskIdleHandler() {
  if (!idle_) throw HeadlessStarved();
  const unsigned long before = script_version_;
  idle_(*this);
  if (script_version_ == before) throw HeadlessStarved();
}

void HeadlessMachine::WaitForSomething() {
  const uint64_t next = NextEventTime();
  if (next != kNever) {
    now_ms_ = next;
    Progress();
    return;
  }
  AskIdleHandler();
}

void HeadlessMachine::IdlePoll() {
  if (++idle_run_ >= kIdleRun) {
    idle_run_ = 0;
    WaitForSomething();
    return;
  }
  // Empty polls between delays: the clock moves by itself, but if nothing
  // more is scripted the program waits for ever.
  if (progress_ != stall_progress_) {
    stall_progress_ = progress_;
    stall_start_ms_ = now_ms_;
  } else if (now_ms_ - stall_start_ms_ >= kStallMs && NextEventTime() == kNever) {
    stall_start_ms_ = now_ms_;
    AskIdleHandler();
  }
}

// ---- Console

bool HeadlessMachine::KeyAvailable() {
  if (KeyDue()) {
    Activity();
    return true;
  }
  IdlePoll();
  return KeyDue();
}

KeyEvent HeadlessMachine::TakeKey() {
  Activity();
  while (!KeyDue()) {
    if (!keys_.empty()) {
      now_ms_ = keys_.front().at_ms;
      break;
    }
    AskIdleHandler();
  }
  const KeyEvent key = keys_.front().key;
  keys_.pop_front();
  Progress();
  return key;
}

void HeadlessMachine::Delay(uint16_t ms) {
  now_ms_ += ms;
  Activity();
}

void HeadlessMachine::Sound(uint16_t hz) {
  tones_.push_back(Tone{now_ms_, hz});
  Activity();
}

void HeadlessMachine::NoSound() {
  tones_.push_back(Tone{now_ms_, 0});
  Activity();
}

void HeadlessMachine::Bell() {
  ++bells_;
  Activity();
}

// ---- MouseDriver

uint16_t HeadlessMachine::Reset() {
  Activity();
  return mouse_installed_ ? uint16_t{0xFFFF} : uint16_t{0};
}

void HeadlessMachine::HidePointer() { Activity(); }

MouseStatus HeadlessMachine::Read() {
  ++mouse_reads_;
  if (!MouseDue()) IdlePoll();
  if (MouseDue()) {
    mouse_now_ = mouse_script_.front().state;
    mouse_script_.pop_front();
    Progress();
  }
  return mouse_now_;
}

void HeadlessMachine::SetPosition(uint16_t x, uint16_t y) {
  ++mouse_sets_;
  mouse_now_.x = x;
  mouse_now_.y = y;
  Activity();
}

// ---- PrinterBios

uint8_t HeadlessMachine::Status(uint8_t) {
  ++printer_calls_;
  const uint8_t status = status_script_.front();
  if (status_script_.size() > 1) {
    status_script_.pop_front();
    Progress();
  } else {
    IdlePoll();
  }
  return status;
}

uint8_t HeadlessMachine::Print(uint8_t, uint8_t ch) {
  ++printer_calls_;
  const uint8_t result = print_script_.front();
  const bool advanced = print_script_.size() > 1;
  if (advanced) {
    print_script_.pop_front();
    Progress();
  }
  if ((result & 0x01) == 0) {
    printed_.push_back(static_cast<char>(ch));
    Activity();
  } else if (!advanced) {
    // The same refusal again: a poll that found nothing, like a status
    // request, so a loop that keeps sending waits like any other.
    IdlePoll();
  }
  return result;
}

// ---- VideoObserver

void HeadlessMachine::OnVideoWrite(VideoWrite kind, unsigned cells) {
  OnVideoWrites(kind, 1, cells);
}

// A batch of one-cell writes is charged as that many writes (the costs add
// up linearly), and the watcher sees the screen once, after the batch, as the
// terminal presents it.
void HeadlessMachine::OnVideoWrites(VideoWrite kind, unsigned writes, unsigned cells) {
  Activity();
  if (charge_writes_ && writes > 0) {
    charged_ns_ += (writes - 1) * PeriodWriteCostNs(kind, 0) + PeriodWriteCostNs(kind, cells);
    now_ms_ += charged_ns_ / 1'000'000;
    charged_ns_ %= 1'000'000;
  }
  if (watcher_) watcher_(*this);
}

void HeadlessMachine::OnCursorMove() {
  Activity();
  if (watcher_) watcher_(*this);
}

// ---- reading the screen

std::string HeadlessMachine::Text(int col, int row, int width) const {
  std::string out;
  for (int c = col; c < col + width; ++c) AppendUtf8(out, kCp866Glyphs[Char(c, row)]);
  return out;
}

std::string HeadlessMachine::Row(int row) const { return Text(1, row, kScreenColumns); }

std::vector<std::string> HeadlessMachine::Rect(int x1, int y1, int x2, int y2) const {
  std::vector<std::string> rows;
  for (int r = y1; r <= y2; ++r) rows.push_back(Text(x1, r, x2 - x1 + 1));
  return rows;
}

std::string HeadlessMachine::Screen() const { return ScreenText(Snapshot()); }

// ---- typing scripts

namespace typing {

std::vector<Key> Text(std::string_view utf8) {
  std::vector<Key> keys;
  for (const char c : Utf8ToCp866(utf8)) keys.push_back({static_cast<uint8_t>(c)});
  return keys;
}

std::vector<Key> Entry(std::string_view utf8) {
  std::vector<Key> keys = Text(utf8);
  keys.push_back({vp::keys::kEnter});
  return keys;
}

std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

void Type(HeadlessMachine& m, const std::vector<Key>& keys) {
  uint64_t at = m.now_ms();
  for (const Key& k : keys) {
    at += kKeyGapMs;
    if (k.special) {
      m.SpecialAt(at, k.code);
    } else {
      m.KeyAt(at, k.code);
    }
  }
}

void Type(HeadlessMachine& m, std::initializer_list<Key> keys) { Type(m, std::vector<Key>(keys)); }

}  // namespace typing

}  // namespace vp::platform

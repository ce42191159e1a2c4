/*
 * Keeps scripted keys sorted by time and hands them out once the virtual clock reaches them. A
 * test that finds nothing counts as an idle poll, while Take moves the clock itself instead of
 * waiting.
 */
#include <vendaris/machines/headless/keyboard_script.h>

#include <algorithm>

namespace vp::platform {

void KeyboardScript::Add(uint64_t at_ms, KeyEvent key) {
  // Lands behind keys of equal time, so those are read in the order scripted.
  const auto pos = std::upper_bound(keys_.begin(), keys_.end(), at_ms,
                                    [](uint64_t t, const ScriptedKey& k) { return t < k.at_ms; });
  keys_.insert(pos, ScriptedKey{at_ms, key});
  clock_.Scripted();
}

uint64_t KeyboardScript::Type(std::string_view cp866_chars, uint64_t interval_ms) {
  // With the last key at 500, the clock at 200 and an interval of 120, the first character comes
  // at 620.
  uint64_t at = keys_.empty() ? clock_.now_ms() : std::max(clock_.now_ms(), keys_.back().at_ms);
  for (const char c : cp866_chars) {
    at += interval_ms;
    Add(at, KeyEvent{static_cast<uint8_t>(c), 0});
  }
  return at;
}

bool KeyboardScript::Available() {
  if (Due()) {
    clock_.Activity();
    return true;
  }
  clock_.IdlePoll();
  // The idle poll may have moved the clock, so a key can be due now.
  return Due();
}

KeyEvent KeyboardScript::Take() {
  clock_.Activity();
  while (!Due()) {
    if (!keys_.empty()) {
      clock_.MoveTo(keys_.front().at_ms);
      break;
    }
    // The handler may script a key for later or something else entirely, so the loop looks again.
    clock_.AskIdleHandler();
  }
  const KeyEvent key = keys_.front().key;
  keys_.pop_front();
  clock_.Progress();
  return key;
}

uint64_t KeyboardScript::NextAfter(uint64_t now_ms) const {
  // Keys are in time order: the first later one is the earliest.
  for (const ScriptedKey& k : keys_)
    if (k.at_ms > now_ms) return k.at_ms;
  return kNever;
}

}  // namespace vp::platform

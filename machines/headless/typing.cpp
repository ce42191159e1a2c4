/*
 * Turns UTF-8 text into lists of CP866 keys and schedules them on the machine at a fixed pace,
 * counted from its current time.
 */
#include <vendaris/machines/headless/typing.h>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>

namespace vp::platform::typing {

std::vector<Key> Text(std::string_view utf8) {
  std::vector<Key> keys;
  // The cast keeps codes from 80h up, such as the Russian letters, positive where char is signed.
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
    // Added before the first key too: from 1000 ms, two keys fall at 1120 and 1240.
    at += kKeyGapMs;
    if (k.special) {
      m.SpecialAt(at, k.code);
    } else {
      m.KeyAt(at, k.code);
    }
  }
}

void Type(HeadlessMachine& m, std::initializer_list<Key> keys) { Type(m, std::vector<Key>(keys)); }

}  // namespace vp::platform::typing

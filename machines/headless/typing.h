// Keys scripted on the headless machine as a person types them, for scripted
// runs of a whole program (tests and the pictures of the demonstration
// program).
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <vendaris/machines/headless/headless.h>

namespace vp::platform::typing {

// One key to type: a character, or a special key by its extended code.
struct Key {
  uint8_t code;
  bool special = false;
};
inline Key Special(uint8_t ext) { return {ext, true}; }
// The characters of a UTF-8 text (converted to CP866) as keys.
std::vector<Key> Text(std::string_view utf8);
// The text's keys and Enter.
std::vector<Key> Entry(std::string_view utf8);
// Several lists of keys one after another.
std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts);

// The pause between two keys of Type: the machine's own typing interval
// (HeadlessMachine::kTypingIntervalMs, 120 ms), so that both ways of typing
// keep one pace. Keys that come faster than an animation reads them become
// type-ahead, which the line editor would pair as a special key.
inline constexpr uint64_t kKeyGapMs = HeadlessMachine::kTypingIntervalMs;
// Types keys one after another, kKeyGapMs apart, from now on: the line editor
// and the menus see each key on its own, as from a person typing.
void Type(HeadlessMachine& m, const std::vector<Key>& keys);
void Type(HeadlessMachine& m, std::initializer_list<Key> keys);

}  // namespace vp::platform::typing

#pragma GCC visibility pop

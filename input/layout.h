// Keyboard layout translation: the Cyrillic letter (CP866) on the same key of
// the Russian layout as a Latin key. Both return 0 for a rejected key.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <cstdint>

namespace vp {

uint8_t ToCyrillicUpper(uint8_t ch);
uint8_t ToCyrillic(uint8_t ch);

}  // namespace vp

#pragma GCC visibility pop

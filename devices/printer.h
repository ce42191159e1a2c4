// Printing one character with the printer's state reported in a status window.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>

#include <vendaris/windows/vendaris.h>

namespace vp {

// Sends ch to printer 0 and returns when it was taken or the user pressed ESC
// (then aborted is set). Returns at once when aborted is already set.
void PrintChar(Vendaris& w, uint8_t ch, bool& aborted);

// What PrintChar answers.
struct PrintResult {
  bool aborted = false;  // the user pressed ESC
};

// The same for one character and a fresh flag, with the answer as a value.
inline PrintResult PrintChar(Vendaris& w, uint8_t ch) {
  PrintResult result;
  PrintChar(w, ch, result.aborted);
  return result;
}

}  // namespace vp

#pragma GCC visibility pop

// Printing one character with the printer's state reported in a status window.
#pragma once

#include <cstdint>

#include <vendaris/windows/vendaris.h>

namespace vp {

// Sends ch to printer 0 and returns when it was taken or the user pressed ESC
// (then aborted is set). Returns at once when aborted is already set.
void PrintChar(Vendaris& w, uint8_t ch, bool& aborted);

}  // namespace vp

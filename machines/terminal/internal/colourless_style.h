// How the PC's colours are shown on a terminal that shows none: under the
// NO_COLOR convention, and on a terminal without colours. The emulated PC
// keeps its colour adapter; only the presentation changes, to one fixed table
// of text attributes (normal, reverse, bold, blink) and no colour at all.
//
// The table keeps what the programs show by paper colour apart: papers blue,
// green and cyan (1-3) are reverse, the others normal, so that a highlight
// on red (4) or black (0) differs from items on blue or green, as in the
// menus and the file list. A bright ink is bold, the blink bit blinks, and
// ink on a paper of the same colour is a blank of that paper.
#pragma once

#include <cstdint>

#include <vendaris/machines/terminal/internal/cell_style.h>

namespace vp::platform::terminal {

CellStyle ColourlessStyle(uint8_t attr);

}  // namespace vp::platform::terminal

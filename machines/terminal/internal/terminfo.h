// terminfo strings of the current terminal. <term.h> defines macros (lines,
// columns, buttons, ...) that break C++ code, so it is included in
// terminfo.cpp alone.
#pragma once

#include <string>

namespace vp::platform::terminal {

// The string capability `name` of the terminal that ncurses has set up, with
// its padding delays ("$<5>") removed; empty when the terminal lacks it.
std::string TerminfoString(const char* name);

// Many terminals' sgr0 (all attributes off) also selects the ASCII character
// set (ESC ( B), and ncurses sends sgr0 at the end of every update. A program
// that never selects another character set needs that part once, not in
// every frame: when sgr0 of the current terminal begins with it, it is cut
// from the capability and returned, for the caller to send once; else empty.
std::string DropCharsetResetFromSgr0();

}  // namespace vp::platform::terminal

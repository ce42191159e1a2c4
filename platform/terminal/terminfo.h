// terminfo strings of the current terminal. <term.h> defines macros (lines,
// columns, buttons, ...) that break C++ code, so it is included in
// terminfo.cpp alone.
#pragma once

#include <string>

namespace vp::platform::terminal {

// The string capability `name` of the terminal that ncurses has set up, with
// its padding delays ("$<5>") removed; empty when the terminal lacks it.
std::string TerminfoString(const char* name);

}  // namespace vp::platform::terminal

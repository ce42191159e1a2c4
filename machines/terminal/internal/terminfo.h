// terminfo strings of the current terminal. <term.h> defines macros (lines,
// columns, buttons, ...) that break C++ code, so it is included in
// terminfo.cpp alone.
#pragma once

#include <string>

namespace vp::platform::terminal {

// The string capability `name` of the terminal that ncurses has set up, with
// its padding delays ("$<5>") removed; empty when the terminal lacks it.
std::string TerminfoString(const char* name);

// A parameterised capability (as TerminfoString gives it) with its
// parameters filled in; empty when `cap` is.
std::string Parameterised(const std::string& cap, int p1, int p2 = 0);

// The terminal's sgr (all text attributes at once) for these attributes and
// no others; empty when `sgr` is.
std::string AttributesString(const std::string& sgr, bool bold, bool blink, bool underline,
                             bool reverse);

// Many terminals' sgr0 (all attributes off) also selects the ASCII character
// set (ESC ( B), and ncurses sends sgr0 at the end of every update. A program
// that never selects another character set needs that part once, not in
// every frame: when sgr0 of the current terminal begins with it, it is cut
// from the capability and returned, for the caller to send once; else empty.
std::string DropCharsetResetFromSgr0();

// What the presenter writes its frames with: the current terminal's strings
// for moving the cursor, erasing, repeating, the text attributes and the
// colours, and the flags that say how the terminal behaves. The parameterised
// ones are kept as terminfo has them, for Parameterised.
struct TerminalStrings {
  // Without parameters.
  std::string clear, cr, cuf1, cub1, home, el;
  std::string sgr0, bold, blink, smul, rev, op;
  std::string sgr;  // with parameters: every attribute at once
  std::string civis, cnorm;
  // With parameters.
  std::string cup, hpa, vpa, cuf, cub, cud, cuu, ech, setaf, setab;
  // Scrolling a region: its rows (csr), a line up at its bottom (ind) or
  // down at its top (ri).
  std::string csr, ind, ri;
  bool auto_margins = false;      // am: writing the last column wraps
  bool wrap_glitch = false;       // xenl: ... only when the next character comes
  bool erase_in_colour = false;   // bce: erasing paints the current background
  bool move_in_standout = false;  // msgr: moving keeps the attributes

  // The strings of the terminal that ncurses has set up (after the sgr0
  // trim of DropCharsetResetFromSgr0, when that was made).
  static TerminalStrings OfCurrentTerminal();
};

}  // namespace vp::platform::terminal

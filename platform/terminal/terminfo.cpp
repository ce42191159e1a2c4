/*
 * Looks up a string capability and copies it without its padding delays; both failure values of
 * tigetstr, null and -1, become an empty string.
 */
#include "platform/terminal/terminfo.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace vp::platform::terminal {

std::string TerminfoString(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {  // $<5> and the like: delays for slow terminals
      while (*p != '\0' && *p != '>') ++p;
      // An unclosed delay ends the copy here; the outer ++p would otherwise step past the
      // terminator.
      if (*p == '\0') break;
      continue;
    }
    out += *p;
  }
  return out;
}

}  // namespace vp::platform::terminal

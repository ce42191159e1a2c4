#include <vendaris/machines/terminal/internal/terminfo.h>

#include <cstring>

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
      if (*p == '\0') break;
      continue;
    }
    out += *p;
  }
  return out;
}

std::string DropCharsetResetFromSgr0() {
  static constexpr char kAscii[] = "\x1b(B";
  constexpr size_t n = sizeof kAscii - 1;
  // ncurses reads its capabilities from this very table, so the cut holds
  // for every update from now on.
  char* s = tigetstr("sgr0");
  if (s == nullptr || s == reinterpret_cast<char*>(-1) || std::strncmp(s, kAscii, n) != 0 ||
      s[n] == '\0')
    return {};
  std::memmove(s, s + n, std::strlen(s + n) + 1);
  return kAscii;
}

}  // namespace vp::platform::terminal

#include <vendaris/machines/terminal/internal/terminfo.h>

#include <cstring>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace vp::platform::terminal {

namespace {

// Drops terminfo's padding delays ($<5> and the like), which are for slow
// terminals and mean nothing on a terminal emulator.
std::string WithoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      while (*p != '\0' && *p != '>') ++p;
      if (*p == '\0') break;
      continue;
    }
    out += *p;
  }
  return out;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

}  // namespace

std::string TerminfoString(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(s);
}

std::string Parameterised(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), p1, p2);
  return s != nullptr ? WithoutPadding(s) : std::string();
}

std::string AttributesString(const std::string& sgr, bool bold, bool blink, bool underline,
                             bool reverse) {
  if (sgr.empty()) return {};
  // standout, underline, reverse, blink, dim, bold, invisible, protected,
  // the alternate character set
  const char* s = tiparm(sgr.c_str(), 0, underline ? 1 : 0, reverse ? 1 : 0, blink ? 1 : 0, 0,
                         bold ? 1 : 0, 0, 0, 0);
  return s != nullptr ? WithoutPadding(s) : std::string();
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

TerminalStrings TerminalStrings::OfCurrentTerminal() {
  TerminalStrings t;
  t.clear = TerminfoString("clear");
  t.cr = TerminfoString("cr");
  t.cuf1 = TerminfoString("cuf1");
  t.cub1 = TerminfoString("cub1");
  t.home = TerminfoString("home");
  t.el = TerminfoString("el");
  t.sgr0 = TerminfoString("sgr0");
  t.bold = TerminfoString("bold");
  t.blink = TerminfoString("blink");
  t.smul = TerminfoString("smul");
  t.rev = TerminfoString("rev");
  t.op = TerminfoString("op");
  t.sgr = TerminfoString("sgr");
  t.civis = TerminfoString("civis");
  t.cnorm = TerminfoString("cnorm");
  t.cup = TerminfoString("cup");
  t.hpa = TerminfoString("hpa");
  t.vpa = TerminfoString("vpa");
  t.cuf = TerminfoString("cuf");
  t.cub = TerminfoString("cub");
  t.cud = TerminfoString("cud");
  t.cuu = TerminfoString("cuu");
  t.ech = TerminfoString("ech");
  // rep is not taken: many terminals that name themselves xterm-256color
  // do not repeat, and would show one character where a run was meant.
  // The ANSI colours where the terminal has them; the older setf/setb count
  // the colours in another order and are not used.
  t.setaf = TerminfoString("setaf");
  t.setab = TerminfoString("setab");
  t.csr = TerminfoString("csr");
  t.ind = TerminfoString("ind");
  t.ri = TerminfoString("ri");
  t.auto_margins = Flag("am");
  t.wrap_glitch = Flag("xenl");
  t.erase_in_colour = Flag("bce");
  t.move_in_standout = Flag("msgr");
  return t;
}

}  // namespace vp::platform::terminal

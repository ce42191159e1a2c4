#include <vendaris/machines/terminal/internal/curses_session.h>

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string_view>

#include <vendaris/machines/common/paste_decoder.h>
#include <vendaris/machines/terminal/internal/cell_style.h>
#include <vendaris/machines/terminal/internal/terminfo.h>
#include <vendaris/machines/terminal/internal/write_all.h>

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {

namespace {

// The character set of the locale's LC_CTYPE, as nl_langinfo names it.
std::string Codeset() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? codeset : "";
}

std::string Lowered(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char ch) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  });
  return s;
}

bool IsUtf8Codeset() {
  const std::string c = Lowered(Codeset());
  return c == "utf-8" || c == "utf8";
}

// ASCII alone: the C and POSIX locales, and what a locale that cannot be
// loaded leaves.
bool IsAsciiCodeset() {
  const std::string c = Lowered(Codeset());
  return c.empty() || c == "ansi_x3.4-1968" || c == "ascii" || c == "us-ascii" || c == "646";
}

constexpr std::string_view kAnyMotionOn = "\x1b[?1003h";
constexpr std::string_view kAnyMotionOff = "\x1b[?1003l";
// Every mouse mode a terminal may have been left in, for the crash path.
constexpr std::string_view kAllMouseOff = "\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1006l";

}  // namespace

bool InForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

std::string CursesSession::PrepareLocale(GlyphSet& glyphs) {
  setlocale(LC_ALL, "");
  if (IsAsciiCodeset()) {
    // ASCII cannot show the Russian texts; the program's character handling
    // switches to C.UTF-8 (messages and the rest stay as the user set them).
    if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr || !IsUtf8Codeset())
      return "needs a UTF-8 locale and C.UTF-8 is missing: set LANG to a UTF-8 locale";
  }
  if (IsUtf8Codeset()) {
    glyphs = GlyphSet();
  } else {
    // Another character set (KOI8-R, CP1251, ...) is the terminal's: ncursesw
    // reads and writes in it, and what of the PC's glyphs it lacks is shown
    // as near ones. One without the Russian letters cannot show the texts.
    glyphs = GlyphSet::ForLocale();
    if (!glyphs.HasRussianLetters())
      return "the locale's " + Codeset() + " has no Russian letters: use a UTF-8 locale";
  }
  return {};
}

void CursesSession::BuildRestoreString() {
  std::string s(kAllMouseOff);
  s += machines::kPasteOff;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) s += TerminfoString(cap);
  signals_.SetRestoreString(s);
}

std::string CursesSession::Open(bool honour_no_color) {
  signals_.SaveModes();
  // Ours before ncurses starts: it then leaves INT, TERM, TSTP and WINCH to us.
  signals_.Install();
  set_escdelay(25);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    signals_.Remove();
    const char* term = std::getenv("TERM");
    return std::string("unknown terminal type '") + (term ? term : "") +
           "': set TERM to one that terminfo knows";
  }
  set_term(screen_);
  open_ = true;
  alternate_screen_ = !TerminfoString("smcup").empty();
  signals_.ForgetTranscript();
  BuildRestoreString();
  // Once here instead of at the end of every frame (terminfo.h).
  WriteAll(STDOUT_FILENO, DropCharsetResetFromSgr0());
  signals_.SetOwned(true);

  raw();  // ^C arrives as 3 (it interrupts a playback), ^S/^Q as 19/17
  noecho();
  nonl();  // Enter arrives as 13
  leaveok(stdscr, TRUE);
  // Keys are read from a pad: reading from a window would let ncurses
  // refresh it, and draw over the presenter's frames.
  input_ = newpad(1, 1);
  keypad(input_, TRUE);
  meta(input_, FALSE);
  nodelay(input_, TRUE);
  intrflush(input_, FALSE);
  // NO_COLOR: the PC's colours are shown as on a terminal without any.
  colours_ = has_colors() && !(honour_no_color && NoColourRequested(std::getenv("NO_COLOR")));
  if (colours_) {
    start_color();
    use_default_colors();
  }
  for (const FallbackKey& k : FallbackKeys())
    if (key_defined(k.sequence.c_str()) == 0) define_key(k.sequence.c_str(), k.code);
  // The paste markers, under the codes terminfo gives them or codes of ours.
  auto marker = [](std::string_view seq, int ours) {
    const std::string sequence(seq);
    const int known = key_defined(sequence.c_str());
    if (known > 0) return known;
    define_key(sequence.c_str(), ours);
    return ours;
  };
  paste_start_code_ = marker(machines::kPasteStartMarker, kPasteStartCode);
  paste_end_code_ = marker(machines::kPasteEndMarker, kPasteEndCode);

  mouse_ok_ = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr) != 0;
  mouseinterval(0);  // a quick press and release stay two events, at once
  return {};
}

void CursesSession::Close(int last_row) {
  if (!open_) return;
  open_ = false;
  if (!suspended_) {
    ReportingOff();
    endwin();
    if (!alternate_screen_)
      WriteAll(STDOUT_FILENO, "\x1b[" + std::to_string(last_row + 1) + ";1H\r\n");
  }
  delwin(input_);
  input_ = nullptr;
  delscreen(screen_);
  screen_ = nullptr;
  if (!suspended_) signals_.RestoreModes(TCSADRAIN);
  suspended_ = false;
  signals_.SetOwned(false);
  signals_.Remove();
  mouse_ok_ = false;
}

void CursesSession::Suspend() {
  ReportingOff();
  endwin();
  signals_.SetOwned(false);
  suspended_ = true;
  struct sigaction dfl {
  }, ours{};
  sigemptyset(&dfl.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t tstp, old;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &old);
  raise(SIGTSTP);  // stops here until the shell continues us
  // Continued. A signal that ends the program may have come with it (the
  // shell's kill of a stopped job sends SIGTERM, then SIGCONT): the program
  // ends without touching the terminal, which is no longer ours. Continued
  // in the background, it stops again until it is in the foreground: only
  // then is the terminal taken back.
  for (;;) {
    const PipedSignals p = signals_.Take();
    if (p.end != 0) {
      sigprocmask(SIG_SETMASK, &old, nullptr);
      sigaction(SIGTSTP, &ours, nullptr);
      throw SessionEnd{p.end};
    }
    if (InForeground()) break;
    raise(SIGTTOU);
    // An orphaned process group is not stopped: wait for a signal instead.
    if (!InForeground()) {
      pollfd fd{signals_.pipe_fd(), POLLIN, 0};
      poll(&fd, 1, 100);
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  suspended_ = false;
  signals_.SetOwned(true);
  reset_prog_mode();
  // ncurses takes the terminal again in an update (the alternate screen,
  // the mouse); the presenter repaints over it.
  doupdate();
}

void CursesSession::Resumed() {
  // The keypad's application mode too, or cursor keys would send their other
  // sequences until the first key is read.
  WriteAll(STDOUT_FILENO, TerminfoString("smkx"));
  ReportingOn();
}

// ncurses asks only for button events; motion needs any-event tracking.
// Both in one write.
void CursesSession::ReportingOn() {
  std::string on(mouse_ok_ ? kAnyMotionOn : "");
  on += machines::kPasteOn;
  WriteAll(STDOUT_FILENO, on);
}

void CursesSession::ReportingOff() {
  std::string off(mouse_ok_ ? kAnyMotionOff : "");
  off += machines::kPasteOff;
  WriteAll(STDOUT_FILENO, off);
}

}  // namespace vp::platform::terminal

#include "machines/terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cp866.h"
#include "machines/common/burst_pacer.h"
#include "machines/terminal/cell_style.h"
#include "machines/terminal/glyph_set.h"
#include "machines/terminal/keys.h"
#include "machines/terminal/mouse_tracker.h"
#include "machines/common/pacing.h"
#include "machines/common/paste_decoder.h"
#include "machines/terminal/presenter.h"
#include "machines/terminal/rest.h"
#include "machines/terminal/signal_list.h"
#include "machines/terminal/terminfo.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform {

namespace {

// ---- state that signal handlers reach ------------------------------------
// A signal handler can reach nothing but process-wide data, so this one
// record is global: the self-pipe that hands signals to the wait loop, and
// what a crash needs to give the terminal back (a restore string built at
// start-up and the terminal modes saved before the session began) and to
// print the transcript (a copy in UTF-8, made outside the handler; a length
// of 0 while it is being made, so that a handler never reads half a copy).
struct SignalRecord {
  int pipe_read = -1;
  int pipe_write = -1;
  volatile sig_atomic_t pending = 0;
  volatile sig_atomic_t active = 0;  // a session owns the terminal
  std::array<char, 512> restore{};
  size_t restore_length = 0;
  struct termios saved_modes {};
  bool have_saved_modes = false;
  std::array<char, 4096> transcript{};
  volatile sig_atomic_t transcript_length = 0;
  size_t transcript_source_length = 0;  // the transcript's length when copied
  std::terminate_handler previous_terminate = nullptr;
};
SignalRecord g_signal_record;

void WriteFromHandler(const char* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(STDOUT_FILENO, data + done, length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void OnHandedSignal(int signo) {
  const int saved_errno = errno;
  g_signal_record.pending = 1;
  const auto byte = static_cast<unsigned char>(signo);
  if (g_signal_record.pipe_write >= 0) {
    [[maybe_unused]] const ssize_t n = write(g_signal_record.pipe_write, &byte, 1);
  }
  errno = saved_errno;
}

// Async-signal-safe: gives the terminal back with write() and tcsetattr().
void RestoreTerminalFromHandler() {
  if (!g_signal_record.active) return;
  g_signal_record.active = 0;
  WriteFromHandler(g_signal_record.restore.data(), g_signal_record.restore_length);
  if (g_signal_record.have_saved_modes)
    tcsetattr(STDIN_FILENO, TCSANOW, &g_signal_record.saved_modes);
}

void OnCrashSignal(int signo) {
  const bool owned = g_signal_record.active != 0;
  RestoreTerminalFromHandler();
  // The transcript, as on every other way out; only when the terminal was
  // ours (not while suspended) and a whole copy of it is at hand.
  const auto length = static_cast<size_t>(g_signal_record.transcript_length);
  if (owned && length > 0) WriteFromHandler(g_signal_record.transcript.data(), length);
  // SA_RESETHAND has put the default action back; the signal is delivered
  // again when the handler returns, so the parent sees the crash.
  raise(signo);
}

void OnTerminate() {
  RestoreTerminalFromHandler();
  static constexpr char kMessage[] = "terminated by an exception that nothing caught\n";
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  std::abort();
}

// Thrown through the program when a signal or a hang-up ends the session.
struct SessionEnd {
  int signo;
};

int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void WriteAll(int fd, std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<size_t>(n));
  }
}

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

namespace {

// The row below which the shell's prompt goes when the last frame stays on
// the screen: the emulated cursor's, or when the program has hidden it off
// the screen, the last row that shows anything.
int LastRowShown(const VideoAdapter& video) {
  if (video.CursorVisible()) return video.cursor_row();
  const uint8_t* mem = video.Active();
  for (int row = kScreenRows - 1; row > 0; --row)
    for (int col = 0; col < kScreenColumns; ++col) {
      const uint8_t ch = mem[2 * (row * kScreenColumns + col)];
      if (ch != 0x00 && ch != 0x20 && ch != 0xFF) return row;
    }
  return 0;
}

// The screen unit's own text output in the terminal's character set.
std::string TranscriptText(const ScreenUnit& crt, const terminal::GlyphSet& glyphs) {
  std::string out = glyphs.Text(crt.transcript());
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// The crash handler prints the transcript from a copy made here, whenever
// the transcript has grown (it only grows, by a few lines).
void KeepTranscriptForCrash(const ScreenUnit& crt, const terminal::GlyphSet& glyphs) {
  if (crt.transcript().size() == g_signal_record.transcript_source_length) return;
  g_signal_record.transcript_source_length = crt.transcript().size();
  g_signal_record.transcript_length = 0;
  const std::string text = TranscriptText(crt, glyphs);
  if (text.size() > g_signal_record.transcript.size()) return;  // too long to keep: none
  std::memcpy(g_signal_record.transcript.data(), text.data(), text.size());
  g_signal_record.transcript_length = static_cast<sig_atomic_t>(text.size());
}

}  // namespace

// ---- the machine ----------------------------------------------------------

struct TerminalMachine::Impl final : private Console,
                                     private MouseDriver,
                                     private PrinterBios,
                                     private VideoObserver {
  Impl(TerminalSettings s, PrinterBios& p)
      : settings(std::move(s)), printer(p), crt(video, *this), pacer(!settings.fast) {
    video.video_mode = settings.mono ? 7 : 3;
    // Long file and directory reads service the signals as the key polls
    // do, so one that ends the program is not held up by a read.
    dos.SetInterruptHook([this] { ServiceSignals(); });
    if (settings.program_name.empty()) settings.program_name = program_invocation_short_name;
  }
  ~Impl() override { Close(); }

  // The program reaches the printer through the machine, which notes when
  // the printer's status loop is running (it caps the naps).
  Platform platform() {
    return {crt, video, static_cast<MouseDriver&>(*this), static_cast<PrinterBios&>(*this), dos};
  }

  int Run(const std::function<int(Platform&)>& program);

  // Setup and teardown.
  std::string PrepareLocale();
  std::string Open();
  void Close();
  void InstallSignals();
  void RemoveSignals();
  void BuildRestoreString();
  // The terminal's reports that ncurses does not turn on and off itself:
  // mouse motion and bracketed paste.
  void ReportingOn();
  void ReportingOff();

  // Input.
  bool Pump(int64_t timeout_us, bool polling);
  void PollInput();
  void Drain(bool polling, int64_t since_last_look_us, bool waited);
  void ServiceSignals();
  [[noreturn]] void HangUp();
  void Suspend();

  // Output: when to present; the presenter draws.
  void CheckSize() {
    if (presenter.CheckSize()) Repaint();
  }
  void Repaint();
  void Present();
  void PresentIfDirty() {
    if (dirty) Present();
  }
  // Sleeps what the program's short delays owe (terminal/rest.h).
  void Settle();
  // When the next held-back key of a paced burst is due; kNever when none is.
  int64_t NextKeyDue() const { return keys.NextDueUs().value_or(terminal::kNever); }
  void Beep();

  // Console
  bool KeyAvailable() override;
  KeyEvent TakeKey() override;
  void Delay(uint16_t ms) override;
  void Sound(uint16_t hz) override;
  void NoSound() override;
  void Bell() override;
  // MouseDriver
  uint16_t Reset() override;
  void HidePointer() override {}
  MouseStatus Read() override;
  void SetPosition(uint16_t x, uint16_t y) override;
  // PrinterBios
  uint8_t Status(uint8_t port) override {
    printer_watch.Called(NowUs());
    return printer.Status(port);
  }
  uint8_t Print(uint8_t port, uint8_t ch) override {
    printer_watch.Called(NowUs());
    return printer.Print(port, ch);
  }
  // VideoObserver
  void OnVideoWrite(VideoWrite kind, unsigned cells) override;
  void OnVideoWrites(VideoWrite kind, unsigned writes, unsigned cells) override;
  void OnCursorMove() override {
    Settle();
    if (!dirty) frame_clock.Write(NowUs(), false);
    dirty = true;
  }

  TerminalSettings settings;
  PrinterBios& printer;
  VideoAdapter video;
  ScreenUnit crt;
  Dos dos;

  machines::WritePacer pacer;
  machines::PollGovernor governor;
  terminal::PrinterWatch printer_watch;
  terminal::FrameClock frame_clock;
  terminal::OwedWait owed;
  machines::SpeakerBell speaker;
  terminal::MouseTracker mouse;
  machines::BurstPacer keys;  // the keyboard buffer
  machines::PasteDecoder paste;
  terminal::Presenter presenter;
  terminal::GlyphSet glyphs;  // of the terminal's character set
  int paste_start_code = terminal::kPasteStartCode;
  int paste_end_code = terminal::kPasteEndCode;

  // The session.
  SCREEN* screen = nullptr;
  bool open = false;
  bool mouse_ok = false;
  // Changes wait to be presented. Every write and cursor move reaches the
  // machine as an observer call, which sets it.
  bool dirty = true;
  int empty_reads = 0;
  bool suspended = false;         // stopped by Ctrl-Z: the terminal is the shell's
  bool alternate_screen = false;  // the terminal has one (smcup)
  int64_t last_pump_us = 0;
  terminal::SignalHandlers signals;

  static constexpr int64_t kSleepAheadUs = 1'000;
  // A poll this soon after the last one would learn nothing new.
  static constexpr int64_t kFreshUs = 500;
};

// ---- setup and teardown ---------------------------------------------------

std::string TerminalMachine::Impl::PrepareLocale() {
  setlocale(LC_ALL, "");
  if (IsAsciiCodeset()) {
    // ASCII cannot show the Russian texts; the program's character handling
    // switches to C.UTF-8 (messages and the rest stay as the user set them).
    if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr || !IsUtf8Codeset())
      return "needs a UTF-8 locale and C.UTF-8 is missing: set LANG to a UTF-8 locale";
  }
  if (IsUtf8Codeset()) {
    glyphs = terminal::GlyphSet();
  } else {
    // Another character set (KOI8-R, CP1251, ...) is the terminal's: ncursesw
    // reads and writes in it, and what of the PC's glyphs it lacks is shown
    // as near ones. One without the Russian letters cannot show the texts.
    glyphs = terminal::GlyphSet::ForLocale();
    if (!glyphs.HasRussianLetters())
      return "the locale's " + Codeset() + " has no Russian letters: use a UTF-8 locale";
  }
  presenter.SetGlyphs(glyphs);
  return {};
}

void TerminalMachine::Impl::InstallSignals() {
  if (g_signal_record.pipe_read < 0) {
    int fds[2];
    if (pipe(fds) == 0) {
      for (int fd : fds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
      }
      g_signal_record.pipe_read = fds[0];
      g_signal_record.pipe_write = fds[1];
    }
  }
  signals.Install(OnHandedSignal, OnCrashSignal);
  g_signal_record.previous_terminate = std::set_terminate(OnTerminate);
}

void TerminalMachine::Impl::RemoveSignals() {
  signals.Restore();
  std::set_terminate(g_signal_record.previous_terminate);
  // Signals that arrived meanwhile are not for a later session.
  unsigned char buf[64];
  while (g_signal_record.pipe_read >= 0 && read(g_signal_record.pipe_read, buf, sizeof buf) > 0) {
  }
  g_signal_record.pending = 0;
}

void TerminalMachine::Impl::BuildRestoreString() {
  std::string s(kAllMouseOff);
  s += machines::kPasteOff;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) s += terminal::TerminfoString(cap);
  const size_t n = std::min(s.size(), g_signal_record.restore.size());
  std::memcpy(g_signal_record.restore.data(), s.data(), n);
  g_signal_record.restore_length = n;
}

std::string TerminalMachine::Impl::Open() {
  g_signal_record.have_saved_modes = tcgetattr(STDIN_FILENO, &g_signal_record.saved_modes) == 0;
  // Ours before ncurses starts: it then leaves INT, TERM, TSTP and WINCH to us.
  InstallSignals();
  set_escdelay(25);
  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    RemoveSignals();
    const char* term = std::getenv("TERM");
    return std::string("unknown terminal type '") + (term ? term : "") +
           "': set TERM to one that terminfo knows";
  }
  set_term(screen);
  open = true;
  alternate_screen = !terminal::TerminfoString("smcup").empty();
  g_signal_record.transcript_source_length = 0;
  g_signal_record.transcript_length = 0;
  BuildRestoreString();
  // Once here instead of at the end of every frame (terminfo.h).
  WriteAll(STDOUT_FILENO, terminal::DropCharsetResetFromSgr0());
  g_signal_record.active = 1;

  raw();  // ^C arrives as 3 (it interrupts a playback), ^S/^Q as 19/17
  noecho();
  nonl();  // Enter arrives as 13
  keypad(stdscr, TRUE);
  meta(stdscr, FALSE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  // NO_COLOR: the PC's colours are shown as on a terminal without any.
  const bool colours = has_colors() && !(settings.honour_no_color &&
                                         terminal::NoColourRequested(std::getenv("NO_COLOR")));
  if (colours) {
    start_color();
    use_default_colors();
  }
  presenter.SetUpColours(colours);
  for (const terminal::FallbackKey& k : terminal::FallbackKeys())
    if (key_defined(k.sequence.c_str()) == 0) define_key(k.sequence.c_str(), k.code);
  // The paste markers, under the codes terminfo gives them or codes of ours.
  auto marker = [](std::string_view seq, int ours) {
    const std::string sequence(seq);
    const int known = key_defined(sequence.c_str());
    if (known > 0) return known;
    define_key(sequence.c_str(), ours);
    return ours;
  };
  paste_start_code = marker(machines::kPasteStartMarker, terminal::kPasteStartCode);
  paste_end_code = marker(machines::kPasteEndMarker, terminal::kPasteEndCode);

  mouse_ok = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr) != 0;
  mouseinterval(0);  // a quick press and release stay two events, at once

  presenter.Begin();
  Repaint();
  ReportingOn();
  video.SetObserver(this);
  return {};
}

void TerminalMachine::Impl::Close() {
  if (!open) return;
  if (suspended) {
    // Ended while stopped: the shell has the terminal, and it stays as the
    // suspend left it.
    video.SetObserver(nullptr);
    open = false;
    delscreen(screen);
    screen = nullptr;
  } else {
    // Without an alternate screen the last frame stays on the screen: it
    // must be the program's last one, with the shell's prompt below it.
    if (!alternate_screen) {
      Present();
    } else {
      PresentIfDirty();  // the program's last writes are still sent first
    }
    video.SetObserver(nullptr);
    open = false;
    ReportingOff();
    curs_set(1);
    endwin();
    if (!alternate_screen) {
      // The line below the emulated cursor; when the program has hidden it
      // off the screen, below the last line that shows anything.
      const int row = std::min(presenter.origin_row() + LastRowShown(video), presenter.rows() - 1);
      WriteAll(STDOUT_FILENO, "\x1b[" + std::to_string(row + 1) + ";1H\r\n");
    }
    delscreen(screen);
    screen = nullptr;
    if (g_signal_record.have_saved_modes)
      tcsetattr(STDIN_FILENO, TCSADRAIN, &g_signal_record.saved_modes);
  }
  suspended = false;
  g_signal_record.active = 0;
  RemoveSignals();
  mouse_ok = false;
  keys.Clear();
}

// ---- input ----------------------------------------------------------------

namespace {

// What the signal pipe holds: the last signal that ends the session (0 if
// none), and whether a resize, a resume or a suspend came.
struct PipedSignals {
  int end = 0;
  bool resize = false, resumed = false, suspend = false;
};

PipedSignals TakePipedSignals() {
  PipedSignals p;
  unsigned char buf[64];
  for (;;) {
    const ssize_t n = read(g_signal_record.pipe_read, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      switch (buf[i]) {
        case SIGWINCH:
          p.resize = true;
          break;
        case SIGCONT:
          p.resumed = true;
          break;
        case SIGTSTP:
          p.suspend = true;
          break;
        default:
          p.end = buf[i];
          break;
      }
    }
  }
  return p;
}

bool InForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

}  // namespace

void TerminalMachine::Impl::ServiceSignals() {
  if (!g_signal_record.pending) return;
  g_signal_record.pending = 0;
  const PipedSignals p = TakePipedSignals();
  if (p.end != 0) throw SessionEnd{p.end};
  if (p.suspend) Suspend();
  if (p.resumed) Repaint();
  if (p.resize) CheckSize();
}

void TerminalMachine::Impl::HangUp() { throw SessionEnd{SIGHUP}; }

void TerminalMachine::Impl::Suspend() {
  ReportingOff();
  endwin();
  g_signal_record.active = 0;
  suspended = true;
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
    const PipedSignals p = TakePipedSignals();
    if (p.end != 0) {
      sigprocmask(SIG_SETMASK, &old, nullptr);
      sigaction(SIGTSTP, &ours, nullptr);
      throw SessionEnd{p.end};
    }
    if (InForeground()) break;
    raise(SIGTTOU);
    // An orphaned process group is not stopped: wait for a signal instead.
    if (!InForeground()) {
      pollfd fd{g_signal_record.pipe_read, POLLIN, 0};
      poll(&fd, 1, 100);
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  suspended = false;
  g_signal_record.active = 1;
  reset_prog_mode();
  Repaint();
  CheckSize();  // it may have changed while we were stopped
  // The keypad's application mode too, or cursor keys would send their other
  // sequences until the first key is read.
  WriteAll(STDOUT_FILENO, terminal::TerminfoString("smkx"));
  ReportingOn();
}

// ncurses asks only for button events; motion needs any-event tracking.
void TerminalMachine::Impl::ReportingOn() {
  if (mouse_ok) WriteAll(STDOUT_FILENO, kAnyMotionOn);
  WriteAll(STDOUT_FILENO, machines::kPasteOn);
}

void TerminalMachine::Impl::ReportingOff() {
  if (mouse_ok) WriteAll(STDOUT_FILENO, kAnyMotionOff);
  WriteAll(STDOUT_FILENO, machines::kPasteOff);
}

// Takes everything the terminal has, into the keyboard buffer in the order it
// came. Several typed keys from a read that the program made while polling
// for keys are a burst (terminal/burst_pacer.h), handed over one at a time; a
// paste's text always is. While the notice of a terminal too small is shown,
// the keyboard buffer withholds every key, and mouse reports are dropped: the
// user cannot see what they would act on.
void TerminalMachine::Impl::Drain(bool polling, int64_t since_last_look_us, bool waited) {
  std::vector<terminal::TermInput> typed;  // outside a paste, decoded together
  auto hand_typed = [&](int64_t now) {
    if (typed.empty()) return;
    const std::vector<terminal::DecodedKey> got = terminal::DecodeBurst(typed);
    typed.clear();
    const bool burst =
        polling && machines::BurstPacer::IsBurst(got.size(), since_last_look_us, waited);
    for (const terminal::DecodedKey& d : got) {
      if (d.suspend) {
        Suspend();
      } else {
        keys.Add(d.key, burst ? machines::Arrival::kBurst : machines::Arrival::kAlone, now);
      }
    }
  };
  bool any = false;
  for (;;) {
    wint_t wch = 0;
    const int r = wget_wch(stdscr, &wch);
    if (r == ERR) break;
    any = true;
    const int64_t now = NowUs();
    const bool in_paste = paste.Active(now);
    if (r == KEY_CODE_YES) {
      const int code = static_cast<int>(wch);
      if (code == KEY_MOUSE) {
        MEVENT ev{};
        // A mouse report inside pasted text is text that looks like one.
        if (getmouse(&ev) == OK && !in_paste && !presenter.notice_shown())
          for (const auto& report : terminal::ReportsFromCurses(ev.bstate, ev.x, ev.y))
            mouse.Feed(report, now);
        if (in_paste) paste.Other(now);
      } else if (code == KEY_RESIZE) {
        hand_typed(now);
        CheckSize();
      } else if (code == paste_start_code) {
        hand_typed(now);
        paste.Begin(now);
      } else if (code == paste_end_code) {
        paste.End();
      } else if (in_paste) {
        paste.Other(now);  // a key sequence inside pasted text is no key
      } else {
        std::string name;
        if (code > KEY_MAX && code < terminal::kFallbackCodeBase) {
          const char* n = keyname(code);
          if (n != nullptr) name = n;
        }
        typed.push_back(terminal::TermInput::Key(code, std::move(name)));
      }
    } else if (in_paste) {
      if (const auto ch = paste.Char(static_cast<char32_t>(wch), now))
        for (const terminal::DecodedKey& d : terminal::DecodeOne(terminal::TermInput::Char(*ch)))
          if (!d.suspend && !keys.Add(d.key, machines::Arrival::kPasted, now)) paste.Refused();
    } else {
      typed.push_back(terminal::TermInput::Char(static_cast<char32_t>(wch)));
    }
  }
  hand_typed(NowUs());
  // A paste cut at its limit rings the terminal's own bell, which leaves the
  // emulated screen as it is; the end of the session tells it in words.
  if (paste.TakeCut()) WriteAll(STDOUT_FILENO, "\a");
  // A terminal that says it has input and then gives none has gone away.
  if (!any) {
    if (++empty_reads > 50) HangUp();
    return;
  }
  empty_reads = 0;
}

// Waits up to timeout_us (0: not at all, negative: until something comes)
// for input or a signal, and takes what came. True when something came.
bool TerminalMachine::Impl::Pump(int64_t timeout_us, bool polling) {
  ServiceSignals();
  std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {g_signal_record.pipe_read, POLLIN, 0}}};
  auto poll_for = [&fds](int64_t us) {
    timespec ts{};
    timespec* tsp = nullptr;
    if (us >= 0) {
      ts.tv_sec = static_cast<time_t>(us / 1'000'000);
      ts.tv_nsec = static_cast<long>((us % 1'000'000) * 1000);
      tsp = &ts;
    }
    return ppoll(fds.data(), fds.size(), tsp, nullptr);
  };
  // Input already there is told from input that comes during the wait: the
  // first may have been typed while the program was busy.
  const int64_t since_last_look = NowUs() - last_pump_us;
  bool waited = false;
  int n = poll_for(0);
  if (n == 0 && timeout_us != 0) {
    n = poll_for(timeout_us);
    waited = true;
  }
  if (n < 0) {
    // ServiceSignals reads the signal pipe dry, which leaves errno at EAGAIN.
    const bool interrupted = errno == EINTR;
    if (interrupted) ServiceSignals();
    return interrupted;
  }
  if (fds[1].revents & POLLIN) {
    g_signal_record.pending = 1;
    ServiceSignals();
  }
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) HangUp();
  if (fds[0].revents & POLLIN) Drain(polling, since_last_look, waited);
  last_pump_us = NowUs();
  return n > 0;
}

void TerminalMachine::Impl::PollInput() {
  const int64_t now = NowUs();
  if (const int64_t granted = governor.IdlePoll(now); granted > 0) {
    // A run of idle polls: nap on the terminal. Input, a signal or a resize
    // ends the nap at once, and the naps start short again.
    PresentIfDirty();
    if (Pump(terminal::NapFor(granted, now, printer_watch, NextKeyDue()), true))
      governor.Activity();
  } else if (now - last_pump_us >= kFreshUs || g_signal_record.pending) {
    Pump(0, true);
  }
}

bool TerminalMachine::Impl::KeyAvailable() {
  if (!open) return false;
  Settle();
  ServiceSignals();
  if (keys.Ready(NowUs())) return true;
  PresentIfDirty();
  PollInput();
  if (!keys.Ready(NowUs())) return false;
  governor.Activity();
  return true;
}

KeyEvent TerminalMachine::Impl::TakeKey() {
  if (!open) throw std::logic_error("the terminal machine's keyboard is read outside Run()");
  Settle();
  governor.Activity();
  while (!keys.Ready(NowUs())) {
    PresentIfDirty();
    const auto due = keys.NextDueUs();
    Pump(due ? std::max<int64_t>(*due - NowUs(), 0) : -1, true);
  }
  return keys.Take(NowUs());
}

void TerminalMachine::Impl::Delay(uint16_t ms) {
  if (!open) return;
  ServiceSignals();
  // A delay that takes no time is no wait and no activity: a loop of delays
  // and key tests (the siren) must still let the key tests nap.
  if (settings.fast) return;
  // The wait begins when the writes and waits before it are done; presenting
  // the screen is part of the wait, not added to it.
  const int64_t now = NowUs();
  const int64_t deadline = pacer.DoneAt(now) + static_cast<int64_t>(ms) * 1000;
  if (dirty) {
    Settle();
    Present();
  }
  governor.Activity();
  pacer.Waited(deadline);
  if (!owed.Owe(deadline, now)) Settle();
}

void TerminalMachine::Impl::Settle() {
  if (owed.until() == 0) return;
  const int64_t until = owed.TakeOver();
  // A resize or a resume meanwhile repaints at once (ServiceSignals).
  for (int64_t now = NowUs(); now < until; now = NowUs()) Pump(until - now, false);
}

void TerminalMachine::Impl::Beep() {
  if (open) beep();
}

void TerminalMachine::Impl::Sound(uint16_t) {
  if (!speaker.sounding()) Settle();  // a tone that starts may ring the bell
  if (speaker.Sound(NowUs())) Beep();
}

void TerminalMachine::Impl::NoSound() { speaker.NoSound(); }

void TerminalMachine::Impl::Bell() {
  Settle();
  if (speaker.Bell(NowUs())) Beep();
}

uint16_t TerminalMachine::Impl::Reset() {
  if (!open || !mouse_ok) return 0;
  mouse.Reset();
  return 0xFFFF;
}

MouseStatus TerminalMachine::Impl::Read() {
  if (!open) return {};
  Settle();
  ServiceSignals();
  if (!mouse.has_unread(NowUs()) && keys.empty()) PollInput();
  const int64_t now = NowUs();
  if (mouse.has_unread(now)) governor.Activity();
  return mouse.Read(now);
}

void TerminalMachine::Impl::SetPosition(uint16_t x, uint16_t y) { mouse.SetPosition(x, y); }

// ---- output ---------------------------------------------------------------

void TerminalMachine::Impl::OnVideoWrite(VideoWrite kind, unsigned cells) {
  Settle();
  governor.Activity();
  const int64_t now = NowUs();
  const int64_t done = pacer.Charge(kind, cells, now);
  // A short burst of writes (a window moved) is mostly seen whole, as on the
  // PC's screen, and a long one (an animation) step by step.
  const bool frame_due = frame_clock.Write(now, dirty);
  dirty = true;
  if (frame_due) Present();
  if (done - now > kSleepAheadUs)
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::microseconds(done)));
  ServiceSignals();
}

// A batch of one-cell writes: all but the last are charged here, and the last
// goes the way of every write, which presents and paces as for the others.
void TerminalMachine::Impl::OnVideoWrites(VideoWrite kind, unsigned writes, unsigned cells) {
  Settle();
  const unsigned last_landed = cells == writes ? 1 : 0;
  pacer.ChargeWrites(kind, writes - 1, cells - last_landed, NowUs());
  OnVideoWrite(kind, last_landed);
}

void TerminalMachine::Impl::Repaint() {
  if (!open) return;
  presenter.Invalidate();
  keys.Withhold(presenter.notice_shown());
  dirty = true;
  Present();
}

void TerminalMachine::Impl::Present() {
  if (!open) return;
  // Where there is no alternate screen, the screen itself shows it.
  if (alternate_screen) KeepTranscriptForCrash(crt, glyphs);
  dirty = false;
  if (settings.on_frame) settings.on_frame(video, NowUs());
  presenter.Show(video);
}

// ---- the run --------------------------------------------------------------

namespace {

// What the end of the session says of pastes that were cut.
std::string PasteCutLine(const machines::PasteCuts& cuts) {
  const std::string longest = std::to_string(cuts.longest) + " characters";
  const std::string kept = std::to_string(cuts.longest_kept);
  if (cuts.pastes == 1) return "a paste of " + longest + " was cut after its first " + kept;
  return std::to_string(cuts.pastes) + " pastes were cut; the longest, of " + longest +
         ", after its first " + kept;
}

}  // namespace

int TerminalMachine::Impl::Run(const std::function<int(Platform&)>& program) {
  auto fail = [&](const std::string& why) {
    WriteAll(STDERR_FILENO, settings.program_name + ": " + why + "\n");
  };
  if (std::string why = CheckTerminal(); !why.empty()) {
    fail(why);
    return kExitUsage;
  }
  if (std::string why = PrepareLocale(); !why.empty()) {
    fail(why);
    return kExitUsage;
  }
  if (std::string why = Open(); !why.empty()) {
    fail(why);
    return kExitUsage;
  }
  int code = 0;
  int end_signal = 0;
  bool heap_overflow = false;
  std::string internal_error;
  Platform pc = platform();
  try {
    code = program(pc);
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const SessionEnd& e) {
    end_signal = e.signo;
  } catch (const std::bad_alloc&) {
    heap_overflow = true;
    code = kExitHeapOverflow;
  } catch (const std::exception& e) {
    internal_error = e.what();
    code = kExitInternalError;
  } catch (...) {
    internal_error = "an exception of unknown type";
    code = kExitInternalError;
  }
  // Short delays still owed at a normal end are waited out, as the PC waited
  // them before the program ended.
  if (end_signal == 0 && !heap_overflow && internal_error.empty()) {
    try {
      Settle();
    } catch (const SessionEnd& e) {
      end_signal = e.signo;
    }
  }
  const bool shown_on_screen = !alternate_screen;
  // Ended while stopped in the background: writing could stop it again.
  const bool background = suspended && !InForeground();
  Close();

  // The unit's own text output, seen again on the normal screen (a terminal
  // without an alternate screen shows it already, in the last frame).
  std::string out = shown_on_screen || background ? std::string() : TranscriptText(crt, glyphs);
  if (heap_overflow) out += "Runtime error 203: heap overflow.\n";
  WriteAll(STDOUT_FILENO, out);
  if (!internal_error.empty()) fail("internal error: " + internal_error);
  if (const machines::PasteCuts& cuts = paste.cuts(); cuts.pastes > 0) fail(PasteCutLine(cuts));
  if (settings.on_end) settings.on_end();
  if (end_signal != 0) {
    signal(end_signal, SIG_DFL);
    raise(end_signal);
    return 128 + end_signal;
  }
  return code;
}

// ---- the public face ------------------------------------------------------

TerminalMachine::TerminalMachine(TerminalSettings settings, PrinterBios& printer)
    : impl_(std::make_unique<Impl>(std::move(settings), printer)) {}

TerminalMachine::TerminalMachine(TerminalSettings settings)
    : no_printer_(std::make_unique<NoPrinter>()),
      impl_(std::make_unique<Impl>(std::move(settings), *no_printer_)) {}

TerminalMachine::~TerminalMachine() = default;

Platform TerminalMachine::platform() { return impl_->platform(); }
ScreenUnit& TerminalMachine::crt() { return impl_->crt; }
VideoAdapter& TerminalMachine::video() { return impl_->video; }
Dos& TerminalMachine::dos() { return impl_->dos; }
const TerminalSettings& TerminalMachine::settings() const { return impl_->settings; }

std::string TerminalMachine::CheckTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return "needs a terminal: standard input and output must be a terminal";
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') return "needs a terminal: TERM is not set";
  if (std::string_view(term) == "dumb") return "needs a full-screen terminal, and TERM is dumb";
  return {};
}

int TerminalMachine::Run(const std::function<int(Platform&)>& program) {
  // The signal handlers and the terminal's modes are the process's: a second
  // machine running beside the first would take them from under it.
  static std::atomic<bool> running{false};
  if (running.exchange(true))
    throw std::logic_error(
        "TerminalMachine::Run: another terminal machine is already running in this process; "
        "only one can run at a time");
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{running};
  return impl_->Run(program);
}

}  // namespace vp::platform

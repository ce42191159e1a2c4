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
#include "machines/terminal/internal/cell_style.h"
#include "machines/terminal/internal/curses_session.h"
#include "machines/terminal/internal/glyph_set.h"
#include "machines/terminal/internal/input_reader.h"
#include "machines/terminal/internal/key_decoder.h"
#include "machines/terminal/internal/mouse_tracker.h"
#include "machines/common/pacing.h"
#include "machines/common/paste_decoder.h"
#include "machines/terminal/internal/presenter.h"
#include "machines/terminal/internal/frame_clock.h"
#include "machines/terminal/internal/nap_length.h"
#include "machines/terminal/internal/owed_wait.h"
#include "machines/terminal/internal/monotonic_clock.h"
#include "machines/terminal/internal/session_signals.h"
#include "machines/terminal/internal/terminfo.h"
#include "machines/terminal/internal/write_all.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform {

using terminal::NowUs;
using terminal::WriteAll;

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
  std::string Open();
  void Close();

  // Input.
  void PollInput();
  void ServiceSignals();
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
  // Sleeps what the program's short delays owe (internal/owed_wait.h).
  void Settle();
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

  terminal::WritePacer pacer;
  terminal::PollGovernor governor;
  terminal::PrinterWatch printer_watch;
  terminal::FrameClock frame_clock;
  terminal::OwedWait owed;
  terminal::SpeakerBell speaker;
  terminal::Presenter presenter;
  terminal::GlyphSet glyphs;  // of the terminal's character set

  // The session.
  // Changes wait to be presented. Every write and cursor move reaches the
  // machine as an observer call, which sets it.
  bool dirty = true;
  terminal::SessionSignals signals;
  terminal::CursesSession session{signals};
  terminal::InputReader input{
      signals, session, {[this] { ServiceSignals(); }, [this] { Suspend(); }, [this] { CheckSize(); }}};

  static constexpr int64_t kSleepAheadUs = 1'000;
  // A poll this soon after the last one would learn nothing new.
  static constexpr int64_t kFreshUs = 500;
};

// ---- setup and teardown ---------------------------------------------------

std::string TerminalMachine::Impl::Open() {
  if (std::string why = session.Open(settings.honour_no_color); !why.empty()) return why;
  presenter.SetUpColours(session.colours());
  presenter.Begin();
  Repaint();
  session.ReportingOn();
  video.SetObserver(this);
  return {};
}

void TerminalMachine::Impl::Close() {
  if (!session.open()) return;
  // Ended while stopped, the terminal is the shell's and nothing is shown.
  if (!session.suspended()) {
    // Without an alternate screen the last frame stays on the screen: it
    // must be the program's last one, with the shell's prompt below it.
    if (!session.alternate_screen()) {
      Present();
    } else {
      PresentIfDirty();  // the program's last writes are still sent first
    }
  }
  video.SetObserver(nullptr);
  // The line below the emulated cursor; when the program has hidden it off
  // the screen, below the last line that shows anything.
  session.Close(std::min(presenter.origin_row() + LastRowShown(video), presenter.rows() - 1));
  input.Clear();
}

// ---- input ----------------------------------------------------------------

void TerminalMachine::Impl::ServiceSignals() {
  if (!signals.TakePending()) return;
  const terminal::PipedSignals p = signals.Take();
  if (p.end != 0) throw terminal::SessionEnd{p.end};
  if (p.suspend) Suspend();
  if (p.resumed) Repaint();
  if (p.resize) CheckSize();
}

void TerminalMachine::Impl::Suspend() {
  session.Suspend();
  Repaint();
  CheckSize();  // it may have changed while we were stopped
  session.Resumed();
}

void TerminalMachine::Impl::PollInput() {
  const int64_t now = NowUs();
  if (const int64_t granted = governor.IdlePoll(now); granted > 0) {
    // A run of idle polls: nap on the terminal. Input, a signal or a resize
    // ends the nap at once, and the naps start short again.
    PresentIfDirty();
    if (input.Pump(terminal::NapFor(granted, now, printer_watch, input.NextKeyDue()), true))
      governor.Activity();
  } else if (now - input.last_pump_us() >= kFreshUs || signals.pending()) {
    input.Pump(0, true);
  }
}

bool TerminalMachine::Impl::KeyAvailable() {
  if (!session.open()) return false;
  Settle();
  ServiceSignals();
  if (input.keys().Ready(NowUs())) return true;
  PresentIfDirty();
  PollInput();
  if (!input.keys().Ready(NowUs())) return false;
  governor.Activity();
  return true;
}

KeyEvent TerminalMachine::Impl::TakeKey() {
  if (!session.open()) throw std::logic_error("the terminal machine's keyboard is read outside Run()");
  Settle();
  governor.Activity();
  while (!input.keys().Ready(NowUs())) {
    PresentIfDirty();
    const auto due = input.keys().NextDueUs();
    input.Pump(due ? std::max<int64_t>(*due - NowUs(), 0) : -1, true);
  }
  return input.keys().Take(NowUs());
}

void TerminalMachine::Impl::Delay(uint16_t ms) {
  if (!session.open()) return;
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
  for (int64_t now = NowUs(); now < until; now = NowUs()) input.Pump(until - now, false);
}

void TerminalMachine::Impl::Beep() {
  if (session.open()) beep();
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
  if (!session.open() || !session.mouse_ok()) return 0;
  input.mouse().Reset();
  return 0xFFFF;
}

MouseStatus TerminalMachine::Impl::Read() {
  if (!session.open()) return {};
  Settle();
  ServiceSignals();
  if (!input.mouse().has_unread(NowUs()) && input.keys().empty()) PollInput();
  const int64_t now = NowUs();
  if (input.mouse().has_unread(now)) governor.Activity();
  return input.mouse().Read(now);
}

void TerminalMachine::Impl::SetPosition(uint16_t x, uint16_t y) { input.mouse().SetPosition(x, y); }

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
  if (!session.open()) return;
  presenter.Invalidate();
  input.HoldForNotice(presenter.notice_shown());
  dirty = true;
  Present();
}

void TerminalMachine::Impl::Present() {
  if (!session.open()) return;
  // Where there is no alternate screen, the screen itself shows it.
  if (session.alternate_screen()) signals.KeepTranscript(crt, glyphs);
  dirty = false;
  if (settings.on_frame) settings.on_frame(video, NowUs());
  presenter.Show(video);
}

// ---- the run --------------------------------------------------------------

namespace {

// What the end of the session says of pastes that were cut.
std::string PasteCutLine(const terminal::PasteCuts& cuts) {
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
  if (std::string why = terminal::CursesSession::PrepareLocale(glyphs); !why.empty()) {
    fail(why);
    return kExitUsage;
  }
  presenter.SetGlyphs(glyphs);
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
  } catch (const terminal::SessionEnd& e) {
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
    } catch (const terminal::SessionEnd& e) {
      end_signal = e.signo;
    }
  }
  const bool shown_on_screen = !session.alternate_screen();
  // Ended while stopped in the background: writing could stop it again.
  const bool background = session.suspended() && !terminal::InForeground();
  Close();

  // The unit's own text output, seen again on the normal screen (a terminal
  // without an alternate screen shows it already, in the last frame).
  std::string out =
      shown_on_screen || background ? std::string() : terminal::TranscriptText(crt, glyphs);
  if (heap_overflow) out += "Runtime error 203: heap overflow.\n";
  WriteAll(STDOUT_FILENO, out);
  if (!internal_error.empty()) fail("internal error: " + internal_error);
  if (const terminal::PasteCuts& cuts = input.paste_cuts(); cuts.pastes > 0) fail(PasteCutLine(cuts));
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

#include <vendaris/machines/terminal/internal/machine.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <vendaris/machines/terminal/internal/monotonic_clock.h>
#include <vendaris/machines/terminal/internal/nap_length.h>

namespace vp::platform {

using terminal::NowUs;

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

// The program runs over ssh: its sound device, if it has one, is not where
// its user sits.
bool OverSsh() {
  for (const char* name : {"SSH_CONNECTION", "SSH_TTY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

}  // namespace

terminal::Machine::Machine(TerminalSettings s, PrinterBios& p)
    : settings(std::move(s)), printer(p) {
  video.video_mode = settings.mono ? 7 : 3;
  // Long file and directory reads service the signals as the key polls
  // do, so one that ends the program is not held up by a read.
  dos.SetInterruptHook([this] { ServiceSignals(); });
  if (settings.program_name.empty()) settings.program_name = program_invocation_short_name;
}

// ---- the session ----------------------------------------------------------

std::string terminal::Machine::Open() {
  if (std::string why = session.Open(settings.honour_no_color); !why.empty()) return why;
  presenter.SetUpColours(session.colours());
  presenter.Begin();
  Repaint();
  session.ReportingOn();
  video.SetObserver(&screen_observer);
  if (settings.speaker == SpeakerOutput::kSound ||
      (settings.speaker == SpeakerOutput::kAuto && !OverSsh()))
    speaker = terminal::LiveSpeaker::Open();
  return {};
}

void terminal::Machine::Close() {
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
    presenter.HandBack();
  }
  video.SetObserver(nullptr);
  // The line below the emulated cursor; when the program has hidden it off
  // the screen, below the last line that shows anything.
  session.Close(std::min(presenter.origin_row() + LastRowShown(video), presenter.rows() - 1));
  input.Clear();
  speaker.reset();
}

void terminal::Machine::ServiceSignals() {
  if (!signals.TakePending()) return;
  const terminal::PipedSignals p = signals.Take();
  if (p.end != 0) throw terminal::SessionEnd{p.end};
  if (p.suspend) Suspend();
  if (p.resumed) Repaint();
  if (p.resize) CheckSize();
}

void terminal::Machine::Suspend() {
  presenter.HandBack();
  session.Suspend();
  Repaint();
  CheckSize();  // it may have changed while we were stopped
  session.Resumed();
}

// ---- output ---------------------------------------------------------------

void terminal::Machine::Repaint() {
  if (!session.open()) return;
  presenter.Invalidate();
  input.HoldForNotice(presenter.notice_shown());
  dirty = true;
  Present();
}

void terminal::Machine::Present() {
  if (!session.open()) return;
  // Where there is no alternate screen, the screen itself shows it.
  if (session.alternate_screen()) signals.KeepTranscript(crt, glyphs);
  dirty = false;
  if (settings.on_frame) settings.on_frame(video, NowUs());
  presenter.Show(video);
}

// ---- waits ----------------------------------------------------------------

void terminal::Machine::PollInput() {
  const int64_t now = NowUs();
  if (const int64_t granted = governor.IdlePoll(now); granted > 0) {
    // A run of idle polls: nap on the terminal. Input, a signal or a resize
    // ends the nap at once, and the naps start short again.
    PresentIfDirty();
    const int64_t nap = terminal::NapFor(granted, now, printer.watch(), input.keys().Waiting());
    if (input.Pump(nap == machines::PollGovernor::kUntilInput ? -1 : nap, true))
      governor.Activity();
  } else {
    LookAtTerminal();
  }
}

void terminal::Machine::LookAtTerminal() {
  if (NowUs() - input.last_pump_us() >= kFreshUs || signals.pending()) input.Pump(0, true);
}

void terminal::Machine::Settle() {
  if (owed.until() == 0) return;
  const int64_t until = owed.TakeOver();
  // A resize or a resume meanwhile repaints at once (ServiceSignals).
  for (int64_t now = NowUs(); now < until; now = NowUs()) input.Pump(until - now, false);
}

}  // namespace vp::platform

#include <vendaris/machines/terminal/internal/device_adapters.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <vendaris/export/speaker_wave.h>
#include <vendaris/machines/terminal/internal/machine.h>

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {

// ---- the console: keyboard, delay, speaker --------------------------------

bool ConsoleAdapter::KeyAvailable() {
  if (!m_.session.open()) return false;
  m_.Settle();
  m_.ServiceSignals();
  machines::BurstPacer& keys = m_.input.keys();
  if (keys.Ready()) return true;
  m_.PresentIfDirty();
  m_.PollInput();
  if (keys.Ready()) {
    m_.governor.Activity();
    return true;
  }
  // Only now, as the program hears that no key waits, may a held-back key go.
  keys.FoundNone();
  return false;
}

KeyEvent ConsoleAdapter::TakeKey() {
  if (!m_.session.open())
    throw std::logic_error("the terminal machine's keyboard is read outside Run()");
  m_.Settle();
  m_.governor.Activity();
  machines::BurstPacer& keys = m_.input.keys();
  while (!keys.Ready()) {
    m_.PresentIfDirty();
    // The program waits for a key: a held-back one may go, once the
    // terminal has been looked at (a key typed meanwhile ends a paste).
    m_.LookAtTerminal();
    keys.FoundNone();
    if (!keys.Ready()) m_.input.Pump(-1, true);
  }
  return keys.Take();
}

void ConsoleAdapter::Delay(uint16_t ms) {
  if (!m_.session.open()) return;
  m_.ServiceSignals();
  // A delay that takes no time is no wait and no activity: a loop of delays
  // and key tests (the siren) must still let the key tests nap, though not
  // as long as a program at rest.
  if (m_.settings.fast) {
    m_.governor.Stirred();
    return;
  }
  // The wait begins when the writes and waits before it are done; presenting
  // the screen is part of the wait, not added to it.
  const int64_t now = NowUs();
  const int64_t deadline = m_.pacer.DoneAt(now) + static_cast<int64_t>(ms) * 1000;
  if (m_.dirty) {
    m_.Settle();
    m_.Present();
  }
  m_.governor.Activity();
  m_.pacer.Waited(deadline);
  if (!m_.owed.Owe(deadline, now)) m_.Settle();
}

bool ConsoleAdapter::Live() const { return m_.speaker && !m_.speaker->failed(); }

void ConsoleAdapter::Change(int64_t at, uint16_t hz, int64_t until) {
  if (m_.settings.on_speaker) m_.settings.on_speaker(at, hz, until);
  if (Live()) m_.speaker->Change(at, hz, until);
}

void ConsoleAdapter::TerminalBell() {
  if (m_.session.open() && m_.settings.speaker != SpeakerOutput::kOff) beep();
}

void ConsoleAdapter::Beep(int64_t at, bool ring) {
  Change(at, kBellHz, at + kBellUs);
  if (!Live() && ring) TerminalBell();
}

// Without `fast` a tone lasts as long as the program's delays after it: it
// is placed at its time on the emulated clock, which runs ahead of the real
// one while the delays are owed. With `fast` it takes no time, and only the
// bell that a tone starting rings is heard. A program that sounds a tone or
// the bell is not at rest: its key tests still nap, but not until input.
void ConsoleAdapter::Sound(uint16_t hz) {
  m_.governor.Stirred();
  if (!m_.settings.fast) {
    Change(m_.pacer.DoneAt(NowUs()), hz, 0);
    if (Live()) return;
    if (!speaker_.sounding()) m_.Settle();  // a tone that starts may ring the bell
    if (speaker_.Sound(NowUs())) TerminalBell();
    return;
  }
  if (!speaker_.sounding()) m_.Settle();
  const int64_t now = NowUs();
  if (speaker_.Sound(now)) Beep(now, true);
}

void ConsoleAdapter::NoSound() {
  if (!m_.settings.fast) Change(m_.pacer.DoneAt(NowUs()), 0, 0);
  speaker_.NoSound();
}

void ConsoleAdapter::Bell() {
  m_.governor.Stirred();
  m_.Settle();
  const int64_t now = NowUs();
  // On the sound device every bell is heard; the terminal's bell is rung
  // once for a run of them.
  const bool ring = speaker_.Bell(now);
  Beep(m_.pacer.DoneAt(now), ring);
}

// ---- the mouse driver -----------------------------------------------------

uint16_t MouseAdapter::Reset() {
  if (!m_.session.open() || !m_.session.mouse_ok()) return 0;
  m_.input.mouse().Reset();
  return 0xFFFF;
}

MouseStatus MouseAdapter::Read() {
  if (!m_.session.open()) return {};
  m_.Settle();
  m_.ServiceSignals();
  MouseTracker& mouse = m_.input.mouse();
  if (!mouse.has_unread(NowUs()) && m_.input.keys().empty()) m_.PollInput();
  const int64_t now = NowUs();
  if (mouse.has_unread(now)) m_.governor.Activity();
  return mouse.Read(now);
}

void MouseAdapter::SetPosition(uint16_t x, uint16_t y) { m_.input.mouse().SetPosition(x, y); }

// ---- the screen -----------------------------------------------------------

void ScreenObserver::OnVideoWrite(VideoWrite kind, unsigned cells) {
  m_.Settle();
  m_.governor.Activity();
  const int64_t now = NowUs();
  const int64_t done = m_.pacer.Charge(kind, cells, now);
  // A short burst of writes (a window moved) is mostly seen whole, as on the
  // PC's screen, and a long one (an animation) step by step.
  const bool frame_due = frame_clock_.Write(now, m_.dirty);
  m_.dirty = true;
  if (frame_due) m_.Present();
  if (done - now > kSleepAheadUs)
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::microseconds(done)));
  m_.ServiceSignals();
}

// A batch of one-cell writes: all but the last are charged here, and the last
// goes the way of every write, which presents and paces as for the others.
void ScreenObserver::OnVideoWrites(VideoWrite kind, unsigned writes, unsigned cells) {
  m_.Settle();
  const unsigned last_landed = cells == writes ? 1 : 0;
  m_.pacer.ChargeWrites(kind, writes - 1, cells - last_landed, NowUs());
  OnVideoWrite(kind, last_landed);
}

void ScreenObserver::OnCursorMove() {
  m_.Settle();
  if (!m_.dirty) frame_clock_.Write(NowUs(), false);
  m_.dirty = true;
}

}  // namespace vp::platform::terminal

// The terminal machine's insides: the emulated PC (video adapter, screen
// unit, DOS), its devices as the program reaches them (device_adapters.h),
// and the parts they work through: the signals, the curses session, the
// input reader, the presenter, and the pacing of writes, waits and naps. Each
// part keeps its own state; what ties them together is here: a signal that
// suspends the program repaints when it resumes, a wait presents what is
// pending, a resize lays the screen out anew and holds the keys while the
// terminal is too small.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vendaris/machines/common/pacing.h>
#include <vendaris/machines/terminal/internal/curses_session.h>
#include <vendaris/machines/terminal/internal/device_adapters.h>
#include <vendaris/machines/terminal/internal/glyph_set.h>
#include <vendaris/machines/terminal/internal/input_reader.h>
#include <vendaris/machines/terminal/internal/live_speaker.h>
#include <vendaris/machines/terminal/internal/owed_wait.h>
#include <vendaris/machines/terminal/internal/presenter.h>
#include <vendaris/machines/terminal/internal/session_signals.h>
#include <vendaris/machines/terminal/terminal.h>
#include <vendaris/platform/dos.h>
#include <vendaris/platform/platform.h>
#include <vendaris/platform/screen_unit.h>
#include <vendaris/platform/video.h>

namespace vp::platform {

struct terminal::Machine {
  Machine(TerminalSettings s, PrinterBios& p);
  ~Machine() { Close(); }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The program reaches the printer through the machine, which notes when
  // the printer's status loop is running (it caps the naps).
  Platform platform() { return {crt, video, mouse, printer, dos, checks}; }

  // The run (terminal.cpp).
  int Run(const std::function<int(Platform&)>& program);

  // Takes the terminal and shows the screen; empty, or why not.
  std::string Open();
  // Gives the terminal back, the program's last frame sent first.
  void Close();

  // Acts on the signals that came: suspends, repaints after a resume,
  // follows a resize; throws terminal::SessionEnd for one that ends the
  // session.
  void ServiceSignals();
  // Ctrl-Z or SIGTSTP: stops, and when resumed repaints.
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

  // A key test or a mouse read that finds nothing new looks at the terminal:
  // at once, unless it did a moment ago, and after a run of idle polls with
  // a nap, at rest one until input (machines/common/pacing.h:
  // machines::PollGovernor; nap_length.h).
  void PollInput();
  // Looks at the terminal without waiting, unless it did a moment ago.
  void LookAtTerminal();
  // Sleeps what the program's short delays owe (owed_wait.h).
  void Settle();

  TerminalSettings settings;
  // The devices, ahead of the screen unit that takes the console.
  terminal::ConsoleAdapter console{*this};
  terminal::MouseAdapter mouse{*this};
  terminal::PrinterAdapter printer;
  terminal::ScreenObserver screen_observer{*this};
  VideoAdapter video;
  ScreenUnit crt{video, console};
  Dos dos;
  CallChecks checks;

  terminal::SessionSignals signals;
  terminal::CursesSession session{signals};
  terminal::InputReader input{
      signals,
      session,
      {[this] { ServiceSignals(); }, [this] { Suspend(); }, [this] { CheckSize(); }},
      settings.ctrl_c_ends};
  terminal::Presenter presenter;
  terminal::GlyphSet glyphs;  // of the terminal's character set
  machines::WritePacer pacer{!settings.fast};
  machines::PollGovernor governor;
  terminal::OwedWait owed;
  // The sound device, while the session is open and the speaker is heard
  // there (TerminalSettings::speaker); none: the terminal's bell.
  std::unique_ptr<terminal::LiveSpeaker> speaker;
  // Changes wait to be presented. Every write and cursor move reaches the
  // machine through the screen observer, which sets it.
  bool dirty = true;

  // A poll this soon after the last one would learn nothing new.
  static constexpr int64_t kFreshUs = 500;
};

}  // namespace vp::platform

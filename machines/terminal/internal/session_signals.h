// The signals while a session owns the terminal, and what a crash needs to
// give it back. A signal handler can reach nothing but process-wide data, so
// the record behind this class is global: the self-pipe that hands signals to
// the machine's wait loop, and for a crash the restore string built at
// start-up, the terminal modes saved before the session began and a copy of
// the transcript, made outside the handler. Only one session runs at a time
// in a process (TerminalMachine::Run sees to it).
#pragma once

#include <string>
#include <string_view>

#include <vendaris/machines/terminal/internal/glyph_set.h>
#include <vendaris/machines/terminal/internal/signal_list.h>
#include <vendaris/platform/screen_unit.h>

namespace vp::platform::terminal {

// Thrown through the program when a signal or a hang-up ends the session.
struct SessionEnd {
  int signo;
};

// What the signal pipe holds: the last signal that ends the session (0 if
// none), and whether a resize, a resume or a suspend came.
struct PipedSignals {
  int end = 0;
  bool resize = false, resumed = false, suspend = false;
};

// The screen unit's own text output in the terminal's character set, ending
// with a line break: what the normal screen shows after the session, and
// what a crash prints.
std::string TranscriptText(const ScreenUnit& crt, const GlyphSet& glyphs);

class SessionSignals {
 public:
  SessionSignals() = default;
  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

  // Puts the handlers of the list (signal_list.h) in place, and a terminate
  // handler that gives the terminal back; the self-pipe is made the first
  // time and kept for the process.
  void Install();
  // Puts back what Install replaced; signals that came meanwhile are not for
  // a later session and are dropped.
  void Remove();

  // Whether a handed signal came since the last TakePending, which clears it.
  bool TakePending();
  bool pending() const;
  // The pipe said a signal came: the next TakePending says so.
  void NotePending();
  // Reads the pipe dry.
  PipedSignals Take();
  // The pipe's end to wait on.
  int pipe_fd() const;

  // What a crash gives back: the terminal's modes before the session (saved
  // now), and the string that ends the session's modes.
  void SaveModes();
  // Puts the saved modes back (tcsetattr's `when`); nothing when none were.
  void RestoreModes(int when);
  void SetRestoreString(std::string_view restore);
  // A crash gives the terminal back only while the session owns it (not
  // while it is suspended, nor after the session).
  void SetOwned(bool owned);
  // The copy of the transcript that a crash prints, made anew when the
  // transcript has grown (it only grows, by a few lines); none is kept when
  // it is too long for the record.
  void KeepTranscript(const ScreenUnit& crt, const GlyphSet& glyphs);
  void ForgetTranscript();

 private:
  SignalHandlers handlers_;
};

}  // namespace vp::platform::terminal

// The terminal as ncurses runs it for one session: the locale's character
// set, taking the terminal (its modes, the colours, the keys that terminfo
// lacks, the paste markers, the mouse) and giving it back, suspend and
// resume, the reports that ncurses does not turn on itself (mouse motion,
// bracketed paste), and the restore string that a crash writes.
#pragma once

#include <string>

#include <vendaris/machines/terminal/internal/glyph_set.h>
#include <vendaris/machines/terminal/internal/key_decoder.h>
#include <vendaris/machines/terminal/internal/session_signals.h>

struct screen;   // ncurses' SCREEN
struct _win_st;  // ncurses' WINDOW

namespace vp::platform::terminal {

// This process's group has the terminal (is in the foreground).
bool InForeground();

class CursesSession {
 public:
  explicit CursesSession(SessionSignals& signals) : signals_(signals) {}
  CursesSession(const CursesSession&) = delete;
  CursesSession& operator=(const CursesSession&) = delete;

  // Takes the user's locale. ASCII cannot show the Russian texts: the
  // character handling then switches to C.UTF-8. Sets `glyphs` to those of
  // the terminal's character set; empty, or why the texts cannot be shown.
  static std::string PrepareLocale(GlyphSet& glyphs);

  // Takes the terminal: the signals' handlers go in first (ncurses then
  // leaves INT, TERM, TSTP and WINCH to them), then ncurses starts. Empty, or
  // why not (terminfo does not know TERM), and then nothing has changed.
  // Mouse motion and paste reports are not on yet (ReportingOn).
  std::string Open(bool honour_no_color);
  // Gives the terminal back, with its modes as they were (what the
  // presenter wrote handed back first: Presenter::HandBack). Without an
  // alternate screen the last frame stays, and the cursor goes to the line
  // below `last_row` (a row of the terminal). Ended while suspended, the
  // terminal is the shell's and stays as the suspend left it.
  void Close(int last_row);

  // Ctrl-Z: gives the terminal back and stops. Returns when continued in
  // the foreground, with ncurses' modes back; the caller repaints and then
  // calls Resumed. A signal that ends the program while it is stopped throws
  // SessionEnd, and the terminal is left alone.
  void Suspend();
  // After the repaint of a resume: the keypad's mode and the reports again.
  void Resumed();

  // The terminal's reports that ncurses does not turn on and off itself:
  // mouse motion and bracketed paste.
  void ReportingOn();
  void ReportingOff();

  // The window the keys are read from: a pad, which ncurses never draws
  // (the presenter writes the frames itself).
  _win_st* input_window() const { return input_; }

  bool open() const { return open_; }
  // Stopped by Ctrl-Z: the terminal is the shell's.
  bool suspended() const { return suspended_; }
  // The terminal has an alternate screen (smcup).
  bool alternate_screen() const { return alternate_screen_; }
  bool mouse_ok() const { return mouse_ok_; }
  // Colours are shown (the terminal has them and NO_COLOR does not say no).
  bool colours() const { return colours_; }
  // The key codes of the bracketed paste's start and end markers.
  int paste_start_code() const { return paste_start_code_; }
  int paste_end_code() const { return paste_end_code_; }

 private:
  void BuildRestoreString();

  SessionSignals& signals_;
  ::screen* screen_ = nullptr;
  _win_st* input_ = nullptr;
  bool open_ = false;
  bool suspended_ = false;
  bool alternate_screen_ = false;
  bool mouse_ok_ = false;
  bool colours_ = false;
  int paste_start_code_ = kPasteStartCode;
  int paste_end_code_ = kPasteEndCode;
};

}  // namespace vp::platform::terminal

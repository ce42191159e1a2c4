// The terminal's input, read into the machine's keyboard buffer and mouse:
// the wait on the terminal and on the signal pipe, the decoding of what came,
// bursts of typed keys handed over one at a time (burst_pacer.h), pasted
// text (paste_decoder.h), both in machines/common/, and while the notice of a
// terminal too small is shown, keys held back and mouse reports dropped: the
// user cannot see what they would act on.
#pragma once

#include <cstdint>
#include <functional>

#include <vendaris/machines/common/burst_pacer.h>
#include <vendaris/machines/common/paste_decoder.h>
#include <vendaris/machines/terminal/internal/curses_session.h>
#include <vendaris/machines/terminal/internal/mouse_tracker.h>
#include <vendaris/machines/terminal/internal/session_signals.h>

namespace vp::platform::terminal {

class InputReader {
 public:
  // What the reader leaves to the machine, called as the input asks for it.
  struct Hooks {
    std::function<void()> service_signals;  // acts on the signals that came; may throw SessionEnd
    std::function<void()> suspend;          // Ctrl-Z was typed
    std::function<void()> check_size;       // the terminal reported a resize
  };

  // Reads in `session`, with the paste markers' codes it gives. With
  // `ctrl_c_ends` a typed Ctrl-C ends the session as SIGINT does (Pump throws
  // SessionEnd{SIGINT}); without it Ctrl-C is the key 3, as on the PC.
  InputReader(SessionSignals& signals, const CursesSession& session, Hooks hooks,
              bool ctrl_c_ends = false)
      : signals_(signals), session_(session), hooks_(std::move(hooks)), ctrl_c_ends_(ctrl_c_ends) {}

  // Waits up to timeout_us (0: not at all, negative: until something comes)
  // for input or a signal, and takes what came; `polling` says the program
  // is polling for keys (its keys may form a burst). True when something
  // came. A hang-up of the terminal throws SessionEnd (SIGHUP), a Ctrl-C
  // under `ctrl_c_ends` SessionEnd (SIGINT).
  bool Pump(int64_t timeout_us, bool polling);

  // The notice of a terminal too small is shown (or is gone).
  void HoldForNotice(bool shown);
  // The session is over: keys not taken are forgotten.
  void Clear() { keys_.Clear(); }

  // The keyboard buffer.
  machines::BurstPacer& keys() { return keys_; }
  MouseTracker& mouse() { return mouse_; }
  // The pastes that were cut at their limit since the last time asked.
  machines::PasteCuts TakePasteCuts() { return paste_.TakeCuts(); }
  // When the terminal was last looked at.
  int64_t last_pump_us() const { return last_pump_us_; }

 private:
  void Drain(bool polling, int64_t since_last_look_us, bool waited);

  SessionSignals& signals_;
  const CursesSession& session_;
  Hooks hooks_;
  bool ctrl_c_ends_;
  machines::BurstPacer keys_;
  machines::PasteDecoder paste_;
  MouseTracker mouse_;
  int empty_reads_ = 0;
  int64_t last_pump_us_ = 0;
};

}  // namespace vp::platform::terminal

// The signals that the terminal machine takes over while it owns the
// terminal, and what each one does there. Every catchable signal whose default
// action ends the process is here, so that none can leave the terminal raw,
// in the alternate screen, with mouse reporting on.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vp::platform::terminal {

enum class SignalRole : uint8_t {
  // Ends the session: the program is unwound, the terminal given back, the
  // transcript printed, and the signal raised again for the parent to see.
  kEnd,
  // A fault of the program itself (or sent as one): the handler gives the
  // terminal back at once and lets the signal take its default course.
  kCrash,
  kSuspend,   // SIGTSTP: give the terminal back and stop
  kContinue,  // SIGCONT: take it again once in the foreground
  kResize,    // SIGWINCH
};

struct HandledSignal {
  int signo;
  SignalRole role;
};

// Every signal the machine handles, each once; the real-time signals
// included (their default action ends the process too).
const std::vector<HandledSignal>& HandledSignals();

// The handlers of the list's signals, in place for a session and then put
// back as they were.
class SignalHandlers {
 public:
  using Handler = void (*)(int);
  SignalHandlers() = default;
  ~SignalHandlers() { Restore(); }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // `crash` for the kCrash signals (run once, then the signal's default
  // action is back), `handed` for all others (system calls restart). A
  // signal that ends the session but is ignored now (nohup, a parent that
  // ignores SIGPIPE) stays ignored: it ends nothing. The crash handler runs
  // on an alternate signal stack, since a stack overflow leaves none to run
  // on: the calling thread's own one if it has one already (a sanitizer's),
  // else one of ours.
  void Install(Handler handed, Handler crash);
  // Puts back what Install replaced.
  void Restore();

  // The size of the alternate stack given to the crash handler.
  static size_t AlternateStackSize();

 private:
  std::vector<std::pair<int, struct sigaction>> saved_;
  std::unique_ptr<char[]> alternate_stack_;  // ours, in use while set
  stack_t saved_stack_{};                    // the thread's before ours
};

}  // namespace vp::platform::terminal

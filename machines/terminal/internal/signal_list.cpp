/*
 * Keeps the table of signals and their roles, and swaps a session's handlers in and out by it.
 * Install walks the table and records each old action it replaces in saved_; Restore plays that
 * record back, so signals that were skipped are left alone. The crash handler's stack is set up
 * before the handlers and taken back after them.
 */
#include <vendaris/machines/terminal/internal/signal_list.h>

#include <signal.h>

#include <algorithm>

namespace vp::platform::terminal {

const std::vector<HandledSignal>& HandledSignals() {
  static const std::vector<HandledSignal> list = [] {
    using enum SignalRole;
    std::vector<HandledSignal> s = {
        {SIGINT, kEnd},       {SIGTERM, kEnd},     {SIGHUP, kEnd},   {SIGQUIT, kEnd},
        {SIGUSR1, kEnd},      {SIGUSR2, kEnd},     {SIGALRM, kEnd},  {SIGVTALRM, kEnd},
        {SIGPROF, kEnd},      {SIGXCPU, kEnd},     {SIGXFSZ, kEnd},  {SIGPIPE, kEnd},
        {SIGSEGV, kCrash},    {SIGBUS, kCrash},    {SIGFPE, kCrash}, {SIGILL, kCrash},
        {SIGABRT, kCrash},    {SIGTRAP, kCrash},   {SIGSYS, kCrash}, {SIGTSTP, kSuspend},
        {SIGCONT, kContinue}, {SIGWINCH, kResize},
    };
#ifdef SIGIO
    s.push_back({SIGIO, kEnd});
#endif
#ifdef SIGSTKFLT
    s.push_back({SIGSTKFLT, kEnd});
#endif
#if defined(SIGPWR) && (!defined(SIGINFO) || SIGPWR != SIGINFO)
    s.push_back({SIGPWR, kEnd});
#endif
#ifdef SIGEMT
    s.push_back({SIGEMT, kCrash});
#endif
#ifdef SIGLOST
    s.push_back({SIGLOST, kEnd});
#endif
    // SIGRTMIN and SIGRTMAX may be run-time values in the C library, so these cannot be table
    // entries.
    for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt) s.push_back({rt, kEnd});
    return s;
  }();
  return list;
}

size_t SignalHandlers::AlternateStackSize() {
  // Room for the handler's few calls (write, tcsetattr, raise) many times
  // over, and never less than the system asks for.
  // (SIGSTKSZ follows the processor's register state where the C library
  // makes it a run-time value.)
  constexpr size_t kOurs = 64 * 1024;
  // With a SIGSTKSZ of 8192, four times that is 32768 and the 65536 wins; the system's figure
  // counts only above 16384.
  return std::max(kOurs, 4 * static_cast<size_t>(SIGSTKSZ));
}

void SignalHandlers::Install(Handler handed, Handler crash) {
  // Without this a second Install would save our own handlers as the old ones.
  Restore();
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    const size_t size = AlternateStackSize();
    auto stack = std::make_unique<char[]>(size);
    stack_t ours{};
    ours.ss_sp = stack.get();
    ours.ss_size = size;
    // Ownership moves only on success, so a null alternate_stack_ tells Restore to leave the
    // thread's stack alone.
    if (sigaltstack(&ours, &saved_stack_) == 0) alternate_stack_ = std::move(stack);
  }
  struct sigaction on_handed {};
  sigemptyset(&on_handed.sa_mask);
  on_handed.sa_handler = handed;
  on_handed.sa_flags = SA_RESTART;
  struct sigaction on_crash {};
  sigemptyset(&on_crash.sa_mask);
  on_crash.sa_handler = crash;
  // SA_NODEFER leaves the signal unblocked in its own handler, so raising it again there acts at
  // once.
  on_crash.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  for (const HandledSignal& h : HandledSignals()) {
    struct sigaction old {};
    if (sigaction(h.signo, nullptr, &old) != 0) continue;
    // Only kEnd signals are passed over; an ignored SIGTSTP is still taken over.
    if (h.role == SignalRole::kEnd && old.sa_handler == SIG_IGN) continue;
    sigaction(h.signo, h.role == SignalRole::kCrash ? &on_crash : &on_handed, nullptr);
    saved_.emplace_back(h.signo, old);
  }
}

void SignalHandlers::Restore() {
  for (const auto& [signo, old] : saved_) sigaction(signo, &old, nullptr);
  saved_.clear();
  if (alternate_stack_) {
    // A stack that cannot be taken back (a handler is running on it) stays.
    if (sigaltstack(&saved_stack_, nullptr) == 0)
      alternate_stack_.reset();
    else
      static_cast<void>(alternate_stack_.release());
  }
}

}  // namespace vp::platform::terminal

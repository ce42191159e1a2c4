/*
 * Builds the table that pairs each handled signal with a role: end, crash, suspend, continue or
 * resize. It is built once, on the first call, and shared by reference after that. Building it
 * allocates memory, so the first call must not come from inside a signal handler.
 */
#include "platform/terminal/signal_list.h"

#include <signal.h>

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
    // A loop at run time, because glibc does not make SIGRTMIN and SIGRTMAX compile-time
    // constants.
    for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt) s.push_back({rt, kEnd});
    return s;
  }();
  return list;
}

}  // namespace vp::platform::terminal

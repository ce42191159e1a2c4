#include "platform/terminal/signal_list.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace vp::platform::terminal {
namespace {

// What the default action of a signal does to a process, found out on a child.
enum class Fate { kEnds, kStops, kNothing };

Fate DefaultFate(int signo) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};  // the crashes leave no core file behind
    setrlimit(RLIMIT_CORE, &no_core);
    signal(signo, SIG_DFL);
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    raise(signo);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return Fate::kStops;
  }
  return WIFSIGNALED(status) ? Fate::kEnds : Fate::kNothing;
}

// Every catchable signal that would end the process is taken over, and only
// those, SIGTSTP, SIGCONT and SIGWINCH; none twice.
TEST(HandledSignals, EverySignalThatEndsTheProcessAndNoOther) {
  std::map<int, SignalRole> roles;
  for (const HandledSignal& h : HandledSignals())
    EXPECT_TRUE(roles.emplace(h.signo, h.role).second) << "signal " << h.signo << " twice";
  for (int signo = 1; signo <= SIGRTMAX; ++signo) {
    if (signo == SIGKILL || signo == SIGSTOP) continue;
    const bool listed = roles.contains(signo);
    switch (DefaultFate(signo)) {
      case Fate::kEnds:
        EXPECT_TRUE(listed &&
                    (roles[signo] == SignalRole::kEnd || roles[signo] == SignalRole::kCrash))
            << "signal " << signo << " (" << strsignal(signo) << ") ends the process";
        break;
      case Fate::kStops:
        EXPECT_TRUE(!listed || roles[signo] == SignalRole::kSuspend) << "signal " << signo;
        break;
      case Fate::kNothing:
        EXPECT_TRUE(!listed || roles[signo] == SignalRole::kContinue ||
                    roles[signo] == SignalRole::kResize)
            << "signal " << signo;
        break;
    }
  }
  EXPECT_EQ(roles[SIGTSTP], SignalRole::kSuspend);
  EXPECT_EQ(roles[SIGSEGV], SignalRole::kCrash);
  EXPECT_EQ(roles[SIGTERM], SignalRole::kEnd);
}

}  // namespace
}  // namespace vp::platform::terminal

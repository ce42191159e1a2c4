#include <vendaris/machines/terminal/internal/signal_list.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <valgrind/valgrind.h>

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
    // Valgrind keeps a few signals for itself (SIGSTKFLT, SIGRTMAX): raised
    // under it, they do nothing.
    const Fate fate = DefaultFate(signo);
    if (RUNNING_ON_VALGRIND && fate == Fate::kNothing) continue;
    switch (fate) {
      case Fate::kEnds:
        EXPECT_TRUE(listed &&
                    (roles[signo] == SignalRole::kEnd || roles[signo] == SignalRole::kCrash))
            << "signal " << signo << " (" << strsignal(signo) << ") ends the process";
        break;
      case Fate::kStops:
        EXPECT_TRUE(!listed || roles[signo] == SignalRole::kSuspend) << "signal " << signo;
        break;
      case Fate::kNothing:
        // A stop signal does nothing to an orphaned process group (a test
        // run without job control).
        EXPECT_TRUE(!listed || roles[signo] == SignalRole::kContinue ||
                    roles[signo] == SignalRole::kResize || roles[signo] == SignalRole::kSuspend)
            << "signal " << signo;
        break;
    }
  }
  EXPECT_EQ(roles[SIGTSTP], SignalRole::kSuspend);
  EXPECT_EQ(roles[SIGSEGV], SignalRole::kCrash);
  EXPECT_EQ(roles[SIGTERM], SignalRole::kEnd);
}

void Mark(int) {}

TEST(SignalHandlers, InstallLeavesIgnoredEndingSignalsAloneAndRestorePutsAllBack) {
  signal(SIGUSR1, SIG_IGN);
  signal(SIGUSR2, SIG_DFL);
  struct sigaction segv_before {};  // a sanitizer's own, or the default
  sigaction(SIGSEGV, nullptr, &segv_before);
  stack_t stack_before{};
  ASSERT_EQ(sigaltstack(nullptr, &stack_before), 0);
  {
    SignalHandlers handlers;
    handlers.Install(Mark, Mark);
    struct sigaction now {};
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &Mark);
    sigaction(SIGSEGV, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &Mark);
    EXPECT_NE(now.sa_flags & static_cast<int>(SA_RESETHAND), 0);
    // A stack overflow leaves no stack to run the handler on but the
    // alternate one.
    EXPECT_NE(now.sa_flags & static_cast<int>(SA_ONSTACK), 0);
    stack_t alternate{};
    ASSERT_EQ(sigaltstack(nullptr, &alternate), 0);
    EXPECT_EQ(alternate.ss_flags & SS_DISABLE, 0);
    if (stack_before.ss_flags & SS_DISABLE) {
      EXPECT_GE(alternate.ss_size, SignalHandlers::AlternateStackSize());
    } else {
      EXPECT_EQ(alternate.ss_sp, stack_before.ss_sp);  // the thread's own is kept
    }
  }  // restored by the destructor
  struct sigaction now {};
  sigaction(SIGUSR2, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigaction(SIGSEGV, nullptr, &now);
  EXPECT_EQ(now.sa_handler, segv_before.sa_handler);
  stack_t stack_after{};
  ASSERT_EQ(sigaltstack(nullptr, &stack_after), 0);
  EXPECT_EQ(stack_after.ss_flags, stack_before.ss_flags);
  // A disabled stack has no address to compare (valgrind reports another).
  if ((stack_before.ss_flags & SS_DISABLE) == 0) {
    EXPECT_EQ(stack_after.ss_sp, stack_before.ss_sp);
  }
  signal(SIGUSR1, SIG_DFL);
}

}  // namespace
}  // namespace vp::platform::terminal

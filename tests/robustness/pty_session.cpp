/*
 * Runs one child on a pseudo-terminal and talks to it through the non-blocking master end. Reading
 * goes through ReadOnce, which adds to the kept output and remembers end of file; the waiting
 * methods loop around it against a steady-clock deadline. Writing and waiting for the exit read as
 * well, so that a child held up by a full terminal buffer can go on. The wait status is stored
 * once, and from then on the process is neither waited for nor killed again.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vp::robustness {

using Clock = std::chrono::steady_clock;

std::filesystem::path FindVpdemo(const std::filesystem::path& build_dir) {
  // An empty VP_DEMO counts as unset.
  if (const char* env = std::getenv("VP_DEMO"); env != nullptr && *env != '\0') return env;
  const auto path = build_dir / "vpdemo";
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return path;
  return {};
}

PtySession::PtySession(const Options& options) {
  winsize ws{};
  ws.ws_row = options.rows;
  ws.ws_col = options.cols;
  // Everything the child needs is prepared before the fork.
  std::vector<std::string> env_strings = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                          "PATH=/usr/bin:/bin"};
  for (const auto& [name, value] : options.env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers lead into env_strings, which must not change from here until execve.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options.argv;
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string cwd = options.cwd.string();

  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // A signal the parent ignores or blocks must not carry over.
    sigset_t none;
    // execve resets caught signals by itself but keeps the mask and the ignored ones.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
    // A crash the tests cause on purpose leaves no core file behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // With a blocking master, Write could hang on a child that is itself stuck writing.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // Once the status is collected, the pid may belong to another process, so it is not signalled.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
}

// Also works after the child has ended, since master_ stays open until the destructor.
termios PtySession::Modes() const {
  termios t{};
  if (tcgetattr(master_, &t) != 0) throw std::runtime_error("tcgetattr on the pty failed");
  return t;
}

void PtySession::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The program does not read: keep what it wrote flowing meanwhile.
      ReadOnce(10);
    } else {
      return;  // the terminal is gone
    }
  }
}

long PtySession::ReadOnce(int timeout_ms) {
  // End of file is final; later calls return at once without polling.
  if (hung_up_) return -1;
  pollfd p{master_, POLLIN, 0};
  const int r = poll(&p, 1, timeout_ms);
  // A timeout and an interrupted poll both give 0; callers go by their own deadline, not by this
  // value.
  if (r <= 0) return 0;
  char buf[65536];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<size_t>(n));
    return n;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  // EIO: the slave side is closed by everyone.
  hung_up_ = true;
  return -1;
}

size_t PtySession::ReadFor(int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  size_t got = 0;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // The cast drops fractions, so less than a millisecond left ends the loop.
    if (left <= 0) break;
    const long n = ReadOnce(static_cast<int>(left));
    if (n < 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

size_t PtySession::ReadUntilQuiet(int quiet_ms, int limit_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
  size_t got = 0;
  auto last = Clock::now();
  for (;;) {
    const auto now = Clock::now();
    if (now >= end) break;
    // Each arrival restarts the quiet time: with quiet_ms 200 and the last byte 150 ms ago, the
    // next read waits at most 50 ms.
    const auto quiet_left =
        quiet_ms - std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
    if (quiet_left <= 0) break;
    const long n = ReadOnce(static_cast<int>(quiet_left));
    if (n < 0) break;
    if (n > 0) {
      got += static_cast<size_t>(n);
      last = Clock::now();
    }
  }
  return got;
}

bool PtySession::ReadUntil(std::string_view text, int limit_ms, size_t from) {
  const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
  for (;;) {
    // Searched before any waiting, so text read earlier counts, and again from the same place
    // after each read, so text split between two reads is found.
    if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    if (ReadOnce(static_cast<int>(left)) < 0) {
      return output_.size() > from && output_.find(text, from) != std::string::npos;
    }
  }
}

std::optional<std::chrono::nanoseconds> PtySession::TimeToFirstByte(int limit_ms) {
  const auto start = Clock::now();
  const auto end = start + std::chrono::milliseconds(limit_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() < 0) return std::nullopt;
    pollfd p{master_, POLLIN, 0};
    // Rounded up, so that the last part of a millisecond is slept through rather than spent
    // polling with a zero timeout.
    const int r = poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (r > 0) {
      // Taken before the read, so the time to copy the bytes is not counted.
      const auto at = Clock::now();
      if (ReadOnce(0) > 0) return at - start;
      // A hang-up also wakes poll; without this exit the loop would spin until the limit.
      if (hung_up_) return std::nullopt;
    }
  }
}

void PtySession::Reap(bool block) {
  // A child can be collected only once; a second wait4 would fail.
  if (pid_ <= 0 || status_) return;
  int st = 0;
  rusage ru{};
  pid_t r;
  do {
    // wait4 gives the resource use of this child alone. With WNOHANG it returns 0 while the child
    // runs, and status_ stays empty.
    r = wait4(pid_, &st, block ? 0 : WNOHANG, &ru);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    status_ = st;
    usage_ = ru;
  }
}

std::optional<int> PtySession::WaitExit(int limit_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
  for (;;) {
    // Comes before the deadline check, so a limit of 0 still reports a child that has already
    // ended.
    Reap(false);
    if (status_) {
      // What the program wrote last is still in the terminal.
      while (ReadOnce(0) > 0) {
      }
      return status_;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    // Reads in slices of at most 20 ms, because the exit is noticed only by the Reap at the top of
    // the loop. After a hang-up ReadOnce returns at once, and the short sleep keeps the loop from
    // spinning.
    if (ReadOnce(static_cast<int>(std::min<long long>(left, 20))) < 0) {
      // No reader of the terminal left but the process may still be ending.
      usleep(2000);
    }
  }
}

std::optional<std::chrono::nanoseconds> PtySession::CpuTime() const {
  // The first number in schedstat is the time spent on the CPU; the file goes away once the child
  // is reaped.
  std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
  long long ns = 0;
  if (!(in >> ns)) return std::nullopt;
  return std::chrono::nanoseconds(ns);
}

std::optional<long> PtySession::StatusKb(const char* field) const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  // The colon keeps a name from matching a longer field that begins with it. From "VmRSS:  5120
  // kB" the stream skips the blanks and takes 5120.
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) {
      std::istringstream fields(line.substr(key.size()));
      long kb = 0;
      if (fields >> kb) return kb;
    }
  }
  return std::nullopt;
}

// Takes the raw wait status, not an exit code: 768 gives "exit 3", 15 gives "signal 15" and 139
// gives "signal 11 (core)". Tests compare these strings exactly.
std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "signal " + std::to_string(WTERMSIG(status)) + (WCOREDUMP(status) ? " (core)" : "");
  return "status " + std::to_string(status);
}

}  // namespace vp::robustness

/*
 * Carries signals out of their handlers to ordinary code, and gives the terminal back when the
 * program crashes. A handed-over signal sets a flag and puts its number into a pipe; the session
 * later takes the flag, then empties the pipe into one summary. The crash paths can use only what
 * was prepared beforehand, so the saved modes, the restore string and a copy of the transcript are
 * kept in one global record. That record is shared by the handlers and the SessionSignals methods,
 * and its active flag decides whether a crash touches the terminal at all.
 */
#include <vendaris/machines/terminal/internal/session_signals.h>

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace vp::platform::terminal {

namespace {

// The self-pipe and what the crash path needs. The transcript's length is 0
// while the copy is being made, so that a handler never reads half a copy.
struct SignalRecord {
  int pipe_read = -1;
  int pipe_write = -1;
  volatile sig_atomic_t pending = 0;
  volatile sig_atomic_t active = 0;  // a session owns the terminal
  // Fixed arrays, so that a handler finds the bytes ready and needs no allocation.
  std::array<char, 512> restore{};
  size_t restore_length = 0;
  struct termios saved_modes {};
  bool have_saved_modes = false;
  std::array<char, 4096> transcript{};
  volatile sig_atomic_t transcript_length = 0;
  size_t transcript_source_length = 0;  // the transcript's length when copied
  std::terminate_handler previous_terminate = nullptr;
};
SignalRecord g_signal_record;

void WriteFromHandler(const char* data, size_t length) {
  size_t done = 0;
  // A short write is continued from where it stopped; an error ends the loop, since a handler has
  // no way to report it.
  while (done < length) {
    const ssize_t n = write(STDOUT_FILENO, data + done, length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void OnHandedSignal(int signo) {
  // write() may change errno, which the interrupted code may be about to read.
  const int saved_errno = errno;
  g_signal_record.pending = 1;
  const auto byte = static_cast<unsigned char>(signo);
  if (g_signal_record.pipe_write >= 0) {
    [[maybe_unused]] const ssize_t n = write(g_signal_record.pipe_write, &byte, 1);
  }
  errno = saved_errno;
}

// Async-signal-safe: gives the terminal back with write() and tcsetattr().
void RestoreTerminalFromHandler() {
  if (!g_signal_record.active) return;
  // Cleared before the writing, so that a second call, even from a crash during this one, returns
  // at once.
  g_signal_record.active = 0;
  WriteFromHandler(g_signal_record.restore.data(), g_signal_record.restore_length);
  if (g_signal_record.have_saved_modes)
    tcsetattr(STDIN_FILENO, TCSANOW, &g_signal_record.saved_modes);
}

void OnCrashSignal(int signo) {
  // Read first, because the restore clears the flag.
  const bool owned = g_signal_record.active != 0;
  RestoreTerminalFromHandler();
  // The transcript, as on every other way out; only when the terminal was
  // ours (not while suspended) and a whole copy of it is at hand.
  const auto length = static_cast<size_t>(g_signal_record.transcript_length);
  if (owned && length > 0) WriteFromHandler(g_signal_record.transcript.data(), length);
  // SA_RESETHAND has put the default action back; the signal is delivered
  // again when the handler returns, so the parent sees the crash.
  raise(signo);
}

void OnTerminate() {
  RestoreTerminalFromHandler();
  static constexpr char kMessage[] = "terminated by an exception that nothing caught\n";
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  std::abort();
}

}  // namespace

// Text that is not empty ends in a newline, so that what follows starts on its own line; an empty
// transcript stays empty.
std::string TranscriptText(const ScreenUnit& crt, const GlyphSet& glyphs) {
  std::string out = glyphs.Text(crt.transcript());
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

void SessionSignals::Install() {
  // The pipe is made once and outlives Remove, so a later Install uses it again.
  if (g_signal_record.pipe_read < 0) {
    int fds[2];
    if (pipe(fds) == 0) {
      for (int fd : fds) {
        // Without O_NONBLOCK a full pipe would block the handler, and the loops that drain the
        // pipe would hang once it was empty.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
      }
      g_signal_record.pipe_read = fds[0];
      g_signal_record.pipe_write = fds[1];
    }
  }
  handlers_.Install(OnHandedSignal, OnCrashSignal);
  g_signal_record.previous_terminate = std::set_terminate(OnTerminate);
}

void SessionSignals::Remove() {
  handlers_.Restore();
  std::set_terminate(g_signal_record.previous_terminate);
  unsigned char buf[64];
  while (g_signal_record.pipe_read >= 0 && read(g_signal_record.pipe_read, buf, sizeof buf) > 0) {
  }
  g_signal_record.pending = 0;
}

bool SessionSignals::TakePending() {
  if (!g_signal_record.pending) return false;
  // Cleared before the caller drains the pipe with Take: a signal that comes in between sets it
  // again and costs at most one empty Take, whereas clearing it afterwards could lose a signal.
  g_signal_record.pending = 0;
  return true;
}

bool SessionSignals::pending() const { return g_signal_record.pending != 0; }

void SessionSignals::NotePending() { g_signal_record.pending = 1; }

// Repeated signals merge: two SIGWINCH bytes give one resize. Of several ending signals the last
// read stays, so SIGHUP followed by SIGTERM leaves SIGTERM in `end`.
PipedSignals SessionSignals::Take() {
  PipedSignals p;
  unsigned char buf[64];
  for (;;) {
    const ssize_t n = read(g_signal_record.pipe_read, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      switch (buf[i]) {
        case SIGWINCH:
          p.resize = true;
          break;
        case SIGCONT:
          p.resumed = true;
          break;
        case SIGTSTP:
          p.suspend = true;
          break;
        default:
          p.end = buf[i];
          break;
      }
    }
  }
  return p;
}

int SessionSignals::pipe_fd() const { return g_signal_record.pipe_read; }

void SessionSignals::SaveModes() {
  g_signal_record.have_saved_modes = tcgetattr(STDIN_FILENO, &g_signal_record.saved_modes) == 0;
}

void SessionSignals::RestoreModes(int when) {
  if (g_signal_record.have_saved_modes) tcsetattr(STDIN_FILENO, when, &g_signal_record.saved_modes);
}

void SessionSignals::SetRestoreString(std::string_view restore) {
  const size_t n = std::min(restore.size(), g_signal_record.restore.size());
  std::memcpy(g_signal_record.restore.data(), restore.data(), n);
  g_signal_record.restore_length = n;
}

void SessionSignals::SetOwned(bool owned) { g_signal_record.active = owned ? 1 : 0; }

void SessionSignals::KeepTranscript(const ScreenUnit& crt, const GlyphSet& glyphs) {
  // The length alone tells whether the transcript changed, which spares a new conversion on each
  // call.
  if (crt.transcript().size() == g_signal_record.transcript_source_length) return;
  g_signal_record.transcript_source_length = crt.transcript().size();
  g_signal_record.transcript_length = 0;
  const std::string text = TranscriptText(crt, glyphs);
  // A text of 5000 bytes, say, leaves the length at 0, and a crash then prints no transcript.
  if (text.size() > g_signal_record.transcript.size()) return;  // too long to keep: none
  std::memcpy(g_signal_record.transcript.data(), text.data(), text.size());
  g_signal_record.transcript_length = static_cast<sig_atomic_t>(text.size());
}

void SessionSignals::ForgetTranscript() {
  g_signal_record.transcript_source_length = 0;
  g_signal_record.transcript_length = 0;
}

}  // namespace vp::platform::terminal

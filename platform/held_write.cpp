/*
 * Blocks both signals for the calling thread, writes once, consumes a signal that this write
 * raised and puts the old mask back, so the caller sees write's own result and errno.
 */
#include "platform/held_write.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vp::platform {
namespace {

// Takes a pending signo without handling it.
void TakeBack(int signo) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signo);
  const timespec no_wait{0, 0};
  // The zero timeout makes this a poll; only an interrupted call is repeated.
  while (sigtimedwait(&one, nullptr, &no_wait) < 0 && errno == EINTR) {
  }
}

}  // namespace

ssize_t WriteHoldingSignals(int fd, const void* data, size_t size) {
  sigset_t held, old_mask, pending;
  sigemptyset(&held);
  sigaddset(&held, SIGPIPE);
  sigaddset(&held, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &held, &old_mask);
  // Has to sit between the block and the write, since afterwards an older pending signal looks the
  // same as a new one.
  sigpending(&pending);
  const bool pipe_was_pending = sigismember(&pending, SIGPIPE) == 1;
  const bool xfsz_was_pending = sigismember(&pending, SIGXFSZ) == 1;
  const ssize_t n = write(fd, data, size);
  const int error = errno;
  if (n < 0 && error == EPIPE && !pipe_was_pending) TakeBack(SIGPIPE);
  if (n < 0 && error == EFBIG && !xfsz_was_pending) TakeBack(SIGXFSZ);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  // The calls since the write may have changed errno.
  errno = error;
  return n;
}

}  // namespace vp::platform

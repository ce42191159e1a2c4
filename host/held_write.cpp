#include <vendaris/host/internal/held_write.h>

#include <fcntl.h>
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
  sigpending(&pending);
  const bool pipe_was_pending = sigismember(&pending, SIGPIPE) == 1;
  const bool xfsz_was_pending = sigismember(&pending, SIGXFSZ) == 1;
  const ssize_t n = write(fd, data, size);
  const int error = errno;
  if (n < 0 && error == EPIPE && !pipe_was_pending) TakeBack(SIGPIPE);
  if (n < 0 && error == EFBIG && !xfsz_was_pending) TakeBack(SIGXFSZ);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  errno = error;
  return n;
}

HeldFileBuf::~HeldFileBuf() {
  if (!pending_.empty()) sync();
  if (fd_ >= 0) close(fd_);
}

bool HeldFileBuf::Open(const std::string& path) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd_ >= 0;
}

std::streamsize HeldFileBuf::xsputn(const char* data, std::streamsize size) {
  if (fd_ < 0 || error_ != 0) return 0;
  pending_.append(data, static_cast<size_t>(size));
  // A writer that seldom flushes still writes in pieces of bounded size.
  constexpr size_t kMostPending = 64 * 1024;
  if (pending_.size() >= kMostPending && !Flush()) return 0;
  return size;
}

HeldFileBuf::int_type HeldFileBuf::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
}

int HeldFileBuf::sync() {
  if (!Flush()) return -1;
  if (!tail_.empty() && written_ > record_start_ && !WriteTailAt(written_)) {
    // The record is there but not its tail: it goes, and the tail comes back
    // where it was.
    if (ftruncate(fd_, record_start_) == 0) written_ = record_start_;
    if (record_start_ > 0) WriteTailAt(record_start_);
    return -1;
  }
  record_start_ = written_;
  return 0;
}

bool HeldFileBuf::WriteTailAt(off_t at) {
  if (lseek(fd_, at, SEEK_SET) != at) {
    if (error_ == 0) error_ = errno;
    return false;
  }
  size_t done = 0;
  while (done < tail_.size()) {
    const ssize_t n = WriteHoldingSignals(fd_, tail_.data() + done, tail_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (error_ == 0) error_ = n < 0 ? errno : EIO;
      return false;
    }
  }
  // The next record goes over it.
  return lseek(fd_, at, SEEK_SET) == at;
}

bool HeldFileBuf::Skip(size_t size) {
  if (!Flush()) return false;
  record_start_ = written_;
  const off_t end = written_ + static_cast<off_t>(size);
  sigset_t held, old_mask, pending;
  sigemptyset(&held);
  sigaddset(&held, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &held, &old_mask);
  sigpending(&pending);
  const bool xfsz_was_pending = sigismember(&pending, SIGXFSZ) == 1;
  int rc = ftruncate(fd_, end);
  int error = rc == 0 ? 0 : errno;
  if (rc == 0 && lseek(fd_, end, SEEK_SET) < 0) error = errno;
  if (error == EFBIG && !xfsz_was_pending) TakeBack(SIGXFSZ);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  if (error != 0) {
    error_ = error;
    // Extended but not positioned: cut back to the last whole record (if
    // that fails too, the hole stays, and reads as zeros).
    if (rc == 0 && ftruncate(fd_, record_start_) != 0) error_ = error;
    return false;
  }
  written_ = end;
  record_start_ = written_;
  return true;
}

bool HeldFileBuf::Flush() {
  size_t done = 0;
  while (error_ == 0 && fd_ >= 0 && done < pending_.size()) {
    const ssize_t n = WriteHoldingSignals(fd_, pending_.data() + done, pending_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      written_ += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error_ = n < 0 ? errno : EIO;
    }
  }
  pending_.clear();
  // Nothing of a record that could not be written whole stays in the file.
  // (A device such as /dev/full cannot be cut, but took none of it either.)
  if (error_ != 0 && written_ > record_start_ && ftruncate(fd_, record_start_) == 0) {
    written_ = record_start_;
    if (!tail_.empty() && record_start_ > 0) WriteTailAt(record_start_);
  }
  return error_ == 0 && fd_ >= 0;
}

}  // namespace vp::platform

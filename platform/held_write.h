// write(2) that cannot end the process: SIGPIPE (a pipe whose reader has gone)
// and SIGXFSZ (a file at the process's size limit, ulimit -f) are held back
// around the call, so the write fails with EPIPE or EFBIG instead. A signal
// that the write itself raised is taken back before the mask is restored; one
// that was pending before is left alone. The process's own handling of both
// signals is never changed.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <streambuf>
#include <string>

namespace vp::platform {

ssize_t WriteHoldingSignals(int fd, const void* data, size_t size);

// An output file for a std::ostream whose writes go through
// WriteHoldingSignals: a full disk or a size limit makes the stream fail
// (badbit) instead of ending the process, and what follows is dropped.
class HeldFileBuf : public std::streambuf {
 public:
  HeldFileBuf() = default;
  HeldFileBuf(const HeldFileBuf&) = delete;
  HeldFileBuf& operator=(const HeldFileBuf&) = delete;
  ~HeldFileBuf() override;

  // Creates or truncates path; false when it cannot be opened.
  bool Open(const std::string& path);

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool Flush();

  int fd_ = -1;
  bool failed_ = false;
  std::string pending_;
};

}  // namespace vp::platform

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
#include <utility>

namespace vp::platform {

ssize_t WriteHoldingSignals(int fd, const void* data, size_t size);

// An output file for a std::ostream whose writes go through
// WriteHoldingSignals: a full disk or a size limit makes the stream fail
// (badbit) instead of ending the process, and what follows is dropped.
// What is put between two flushes is one record: it reaches the file whole or
// not at all. A write that fails part way (the disk filled, the size limit
// reached) cuts the file back to the end of the last whole record.
class HeldFileBuf : public std::streambuf {
 public:
  HeldFileBuf() = default;
  HeldFileBuf(const HeldFileBuf&) = delete;
  HeldFileBuf& operator=(const HeldFileBuf&) = delete;
  ~HeldFileBuf() override;

  // Creates or truncates path; false when it cannot be opened.
  bool Open(const std::string& path);

  // Bytes that end the file after its last whole record, for a format that
  // must be closed to be read (a GIF's trailer): each record is written over
  // them and they follow it again, and a file cut back to its last whole
  // record gets them back. Nothing is kept before the first record.
  void KeepTail(std::string tail) { tail_ = std::move(tail); }

  // The errno of the write that failed (ENOSPC, EFBIG, ...); 0 while every
  // write has succeeded.
  int error() const { return error_; }

  // A record of `size` zero bytes that takes no writing: the file is
  // extended over them (a hole, which reads as zeros). What was put before
  // is flushed first. False, with error() set, when the file cannot grow
  // (a size limit gives EFBIG, as a write would, and ends nothing).
  bool Skip(size_t size);

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool Flush();
  // Writes the tail at `at`, leaving the file offset there; false on failure.
  bool WriteTailAt(off_t at);

  int fd_ = -1;
  int error_ = 0;
  std::string pending_;
  std::string tail_;
  off_t record_start_ = 0;  // the file's size after the last whole record
  off_t written_ = 0;       // bytes written so far
};

}  // namespace vp::platform

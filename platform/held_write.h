// write(2) that cannot end the process: SIGPIPE (a pipe whose reader has gone)
// and SIGXFSZ (a file at the process's size limit, ulimit -f) are held back
// around the call, so the write fails with EPIPE or EFBIG instead. A signal
// that the write itself raised is taken back before the mask is restored; one
// that was pending before is left alone. The process's own handling of both
// signals is never changed.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace vp::platform {

ssize_t WriteHoldingSignals(int fd, const void* data, size_t size);

}  // namespace vp::platform

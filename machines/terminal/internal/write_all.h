// Writes a string whole to a file descriptor (the terminal, standard error),
// past interrupted and partial writes; an error ends it silently, as there is
// nowhere left to tell of it.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace vp::platform::terminal {

inline void WriteAll(int fd, std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace vp::platform::terminal

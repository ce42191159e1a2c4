// The clock that the terminal machine's times are read from: a monotonic
// clock, in microseconds.
#pragma once

#include <chrono>
#include <cstdint>

namespace vp::platform::terminal {

inline int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vp::platform::terminal

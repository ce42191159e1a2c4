// The desk the benchmarks draw on: a window over the whole screen in slot 1
// with a letter on every cell, a row's letters in one colour; slot 2 is
// selected for the window under test.
#pragma once

#include <cstdint>
#include <string>

#include <vendaris/windows/vendaris.h>

namespace vp::bench {

inline void PaintDesk(Vendaris& w) {
  w.SelectWindow(1);
  w.OpenWindow(1, 1, 80, 25, 3, 1);
  for (uint8_t row = 1; row <= 25; ++row)
    w.PutText(1, row, std::string(80, static_cast<char>('A' + row % 26)));
  w.ShowWindow();
  w.SelectWindow(2);
}

}  // namespace vp::bench

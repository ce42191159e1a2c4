#include <vendaris/machines/terminal/internal/colourless_style.h>

namespace vp::platform::terminal {

CellStyle ColourlessStyle(uint8_t attr) {
  const int ink = attr & 15;
  const int paper = (attr >> 4) & 7;
  CellStyle s;
  if (attr & 0x80) s.flags |= kBlink;
  if (paper >= 1 && paper <= 3) s.flags |= kReverse;
  // Ink on its own paper: a blank of that paper.
  if (ink == paper)
    s.blank = true;
  else if (ink & 8)
    s.flags |= kBold;
  return s;
}

}  // namespace vp::platform::terminal

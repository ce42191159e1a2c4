// The BIOS printer service (interrupt 17h). Status bits: 0 time-out, 3 I/O
// error, 4 selected, 5 out of paper, 6 acknowledge, 7 not busy.
#pragma once

#include <cstdint>

namespace vp::platform {

class PrinterBios {
 public:
  virtual ~PrinterBios() = default;
  // Function 2: the status byte of printer `printer`.
  virtual uint8_t Status(uint8_t printer) = 0;
  // Function 0: prints ch; the status byte after the attempt (bit 0 set when
  // the character was not taken).
  virtual uint8_t Print(uint8_t printer, uint8_t ch) = 0;
};

}  // namespace vp::platform

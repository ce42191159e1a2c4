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

// No printer attached: the port reads as a printer that is switched off
// (I/O error, acknowledge and not busy, 200), and every character is refused
// with the time-out bit (201). A program that prints sees its "switch the
// printer on" state instead of losing the text without a word.
class NoPrinter final : public PrinterBios {
 public:
  static constexpr uint8_t kStatus = 200;
  static constexpr uint8_t kPrintResult = 201;
  uint8_t Status(uint8_t) override { return kStatus; }
  uint8_t Print(uint8_t, uint8_t) override { return kPrintResult; }
};

}  // namespace vp::platform

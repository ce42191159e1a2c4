// The BIOS printer service (interrupt 17h). Status bits: 0 time-out, 3 I/O
// error, 4 selected, 5 out of paper, 6 acknowledge, 7 not busy.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <cstdint>

namespace vp::platform {

// Status bytes that the printers of this platform report.
namespace printer_status {
inline constexpr uint8_t kReady = 144;        // not busy, selected
inline constexpr uint8_t kBusy = 16;          // selected, busy
inline constexpr uint8_t kOffline = 24;       // selected, I/O error: off-line
inline constexpr uint8_t kOutOfPaper = 56;    // out of paper, selected, I/O error
inline constexpr uint8_t kSwitchedOff = 200;  // not busy, acknowledge, I/O error
inline constexpr uint8_t kIoError = 8;
inline constexpr uint8_t kTimeOut = 0x01;  // set on a print whose character was not taken
}  // namespace printer_status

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
  static constexpr uint8_t kStatus = printer_status::kSwitchedOff;
  static constexpr uint8_t kPrintResult = printer_status::kSwitchedOff | printer_status::kTimeOut;
  uint8_t Status(uint8_t) override { return kStatus; }
  uint8_t Print(uint8_t, uint8_t) override { return kPrintResult; }
};

}  // namespace vp::platform

#pragma GCC visibility pop

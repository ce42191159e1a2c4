// The printer of the web page: printer 0 collects what it is given, and the
// page's printer panel chooses the state it reports, so that a visitor can
// watch the program's status window at work.
#pragma once

#include <cstdint>
#include <string>

#include <vendaris/host/file_printer.h>
#include <vendaris/platform/printer.h>

namespace vp::platform::web {

enum class PanelState : uint8_t { kReady, kOffline, kNoPaper, kSwitchedOff };

class PanelPrinter final : public PrinterBios {
 public:
  // The status request and the print result of each state (bit 0, the
  // time-out, set when a character was not taken).
  static constexpr uint8_t StatusOf(PanelState s) {
    switch (s) {
      case PanelState::kReady:
        return printer_status::kReady;
      case PanelState::kOffline:
        return printer_status::kOffline;
      case PanelState::kNoPaper:
        return printer_status::kOutOfPaper;
      case PanelState::kSwitchedOff:
        return printer_status::kSwitchedOff;
    }
    return printer_status::kSwitchedOff;
  }
  static constexpr uint8_t PrintResultOf(PanelState s) {
    return s == PanelState::kReady ? printer_status::kReady
                                   : static_cast<uint8_t>(StatusOf(s) | printer_status::kTimeOut);
  }

  // Only printer 0 exists; any other number reads as switched off.
  uint8_t Status(uint8_t printer) override;
  uint8_t Print(uint8_t printer, uint8_t ch) override;

  void SetState(PanelState s) { state_ = s; }
  PanelState state() const { return state_; }

  // The characters taken so far, as code page 866.
  const std::string& output() const { return output_; }
  // The output in the encoding chosen for the download.
  std::string Encoded(PrinterEncoding encoding) const;
  void Clear() { output_.clear(); }

  // The output kept at most; a visitor who prints on and on loses the oldest.
  static constexpr size_t kMaxOutput = 1 << 20;

 private:
  PanelState state_ = PanelState::kReady;
  std::string output_;
};

}  // namespace vp::platform::web

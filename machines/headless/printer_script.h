// The headless machine's printer: scripted statuses for status requests and
// scripted results for prints, each list consumed one per call, its last value
// repeated. Characters printed with the time-out bit clear are kept. A status
// request that repeats the last status, and a refused print that repeats the
// last result, are empty polls of the virtual clock.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <vendaris/machines/headless/virtual_clock.h>
#include <vendaris/platform/printer.h>

namespace vp::platform {

class PrinterScript final : public PrinterBios {
 public:
  explicit PrinterScript(VirtualClock& clock) : clock_(clock) {}

  void Statuses(std::vector<uint8_t> statuses);
  void Results(std::vector<uint8_t> results);
  const std::string& printed() const { return printed_; }
  unsigned long calls() const { return calls_; }

  uint8_t Status(uint8_t printer) override;
  uint8_t Print(uint8_t printer, uint8_t ch) override;

 private:
  VirtualClock& clock_;
  std::deque<uint8_t> status_script_{printer_status::kReady};
  std::deque<uint8_t> print_script_{printer_status::kReady};
  std::string printed_;
  unsigned long calls_ = 0;
};

}  // namespace vp::platform

#pragma GCC visibility pop

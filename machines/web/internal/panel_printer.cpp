/*
 * Collects printed bytes for printer 0 while its chosen state is ready, and answers with status
 * codes only otherwise.
 */
#include <vendaris/machines/web/internal/panel_printer.h>

namespace vp::platform::web {

uint8_t PanelPrinter::Status(uint8_t printer) {
  return printer == 0 ? StatusOf(state_) : StatusOf(PanelState::kSwitchedOff);
}

uint8_t PanelPrinter::Print(uint8_t printer, uint8_t ch) {
  if (printer != 0) return PrintResultOf(PanelState::kSwitchedOff);
  if (state_ != PanelState::kReady) return PrintResultOf(state_);
  // Trimming before the append keeps the limit: at 1,048,576 bytes the oldest 524,288 go.
  if (output_.size() >= kMaxOutput) output_.erase(0, kMaxOutput / 2);
  output_ += static_cast<char>(ch);
  return PrintResultOf(state_);
}

std::string PanelPrinter::Encoded(PrinterEncoding encoding) const {
  std::string out;
  out.reserve(output_.size());
  // The cast keeps codes above 127 from turning negative where char is signed.
  for (const char c : output_) out += EncodePrinterChar(static_cast<uint8_t>(c), encoding);
  return out;
}

}  // namespace vp::platform::web

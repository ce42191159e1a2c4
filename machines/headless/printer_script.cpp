#include <vendaris/machines/headless/printer_script.h>

namespace vp::platform {

void PrinterScript::Statuses(std::vector<uint8_t> statuses) {
  if (statuses.empty()) return;
  status_script_.assign(statuses.begin(), statuses.end());
  clock_.Scripted();
}

void PrinterScript::Results(std::vector<uint8_t> results) {
  if (results.empty()) return;
  print_script_.assign(results.begin(), results.end());
  clock_.Scripted();
}

uint8_t PrinterScript::Status(uint8_t) {
  ++calls_;
  const uint8_t status = status_script_.front();
  if (status_script_.size() > 1) {
    status_script_.pop_front();
    clock_.Progress();
  } else {
    clock_.IdlePoll();
  }
  return status;
}

uint8_t PrinterScript::Print(uint8_t, uint8_t ch) {
  ++calls_;
  const uint8_t result = print_script_.front();
  const bool advanced = print_script_.size() > 1;
  if (advanced) {
    print_script_.pop_front();
    clock_.Progress();
  }
  if ((result & printer_status::kTimeOut) == 0) {
    printed_.push_back(static_cast<char>(ch));
    clock_.Activity();
  } else if (!advanced) {
    // The same refusal again: a poll that found nothing, like a status
    // request, so a loop that keeps sending waits like any other.
    clock_.IdlePoll();
  }
  return result;
}

}  // namespace vp::platform

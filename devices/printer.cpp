#include <vendaris/devices/printer.h>

#include <string>
#include <string_view>

#include <vendaris/drawing/drawing.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/printer.h>

namespace vp {
namespace {

using namespace vp::literals;
using namespace vp::keys;

constexpr uint8_t kPrinter = 0;  // the first parallel port
using platform::printer_status::kReady;
using platform::printer_status::kTimeOut;
constexpr uint8_t kBell = 7;

// The two lines of the status window for a status; the second is empty for
// statuses that have a message of their own.
struct StatusMessage {
  std::string first;
  std::string second;
};

StatusMessage FaultMessage(uint8_t status) {
  return {"Сбой принтера"_cp, std::string("Ошибка # "_cp) + std::to_string(status)};
}

// The reason the printer gives for not being ready.
StatusMessage WaitMessage(uint8_t status) {
  switch (status) {
    case 24:
    case 25:
      return {"Включите ON LINE"_cp, {}};
    case 56:
    case 57:
      return {"Нет бумаги"_cp, {}};
    case 200:
      return {"Включите принтер"_cp, {}};
    default:
      return FaultMessage(status);
  }
}

// The reason the printer gives for not taking a character.
StatusMessage SendMessage(uint8_t status) {
  switch (status) {
    case 25:
      return {"Включите ON LINE"_cp, {}};
    case 57:
      return {"Нет бумаги"_cp, {}};
    default:
      return FaultMessage(status);
  }
}

// Busy statuses are waited out without a message.
bool IsBusy(uint8_t status) { return status == 16 || status == 80 || status == 208; }

// The status window of one PrintChar call, opened on top of the caller's
// windows in the current slot.
class StatusWindow {
 public:
  explicit StatusWindow(Vendaris& w) : w_(w) {}

  bool shown() const { return shown_; }

  void Open(const StatusMessage& message) {
    w_.OpenWindow(10, 15, 36, 19, 4, 1);
    w_.PutText(4, 2, message.first);
    if (!message.second.empty()) w_.PutText(4, 3, message.second);
    shown_ = true;
    SetShadow(w_, 0, 15);
    w_.ShowWindow();
    w_.pc().crt.WriteChar(kBell);
  }

  void Close() {
    if (!shown_) return;
    ImplodeWindow(w_, 32);
    shown_ = false;
  }

 private:
  Vendaris& w_;
  bool shown_ = false;
};

// Reads a waiting key, if any: the status window closes on every key so that
// the next poll shows the state of that moment. True when the key was ESC.
bool EscPressed(Vendaris& w, StatusWindow& window) {
  auto& crt = w.pc().crt;
  if (!crt.KeyPressed()) return false;
  const uint8_t key = crt.ReadKey();
  window.Close();
  return key == kEsc;
}

}  // namespace

void PrintChar(Vendaris& w, uint8_t ch, bool& aborted) {
  if (aborted) return;
  auto& printer = w.pc().printer;
  StatusWindow window(w);

  // Wait until the printer reports exactly "ready".
  for (;;) {
    const uint8_t status = printer.Status(kPrinter);
    if (status == kReady) break;
    if (!window.shown() && !IsBusy(status)) window.Open(WaitMessage(status));
    if (EscPressed(w, window)) {
      aborted = true;
      return;
    }
  }

  // Send the character again and again until the printer takes it.
  window.Close();
  for (;;) {
    const uint8_t result = printer.Print(kPrinter, ch);
    if ((result & kTimeOut) == 0) {
      window.Close();
      return;
    }
    if (!window.shown()) window.Open(SendMessage(result));
    if (EscPressed(w, window)) {
      aborted = true;
      return;
    }
  }
}

}  // namespace vp

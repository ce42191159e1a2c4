/*
 * Wires the devices together and runs one program on them, turning however it ends into an exit
 * code. The devices hold references to one another, so construction follows the member order and
 * the machine must stay where it was built.
 */
#include <vendaris/machines/web/machine.h>

#include <exception>
#include <new>

namespace vp::platform::web {

WebMachine::WebMachine(WebSettings settings, Page& page, PrinterBios& printer)
    : printer_(printer),
      clock_(page),
      display_(page, clock_, settings.fast),
      keyboard_(page),
      speaker_(page, clock_, settings.fast),
      console_(keyboard_, clock_, display_, speaker_, settings.fast),
      mouse_(page, clock_, keyboard_),
      crt_(video_, console_) {
  video_.SetObserver(&display_);
}

int WebMachine::Run(const std::function<int(Platform&)>& program) {
  running_ = true;
  error_.clear();
  speaker_.ClearTones();
  clock_.Start();
  int code = 0;
  Platform pc = platform();
  try {
    code = program(pc);
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise report an internal
    // error.
    error_ = "Runtime error 203: heap overflow.";
    code = kExitHeapOverflow;
  } catch (const std::exception& e) {
    error_ = std::string("internal error: ") + e.what();
    code = kExitInternalError;
  } catch (...) {
    error_ = "internal error: an exception of unknown type";
    code = kExitInternalError;
  }
  running_ = false;
  // Drawn unconditionally, so the program's last writes are visible after it ends.
  display_.Present();
  return code;
}

}  // namespace vp::platform::web

#include "demo/runtime_error.h"

namespace vp::demo {

std::string RunTimeErrorText(int code) {
  return "Runtime error " + std::to_string(code) + " at 0000:0000.";
}

void RunTimeError(platform::ScreenUnit& crt, platform::Dos& dos, int code) {
  // A report that starts in the middle of a line still stands on its own.
  if (crt.WhereX() != 1) crt.WriteLn();
  crt.Write(RunTimeErrorText(code));
  crt.WriteLn();
  dos.Exit(code);
  throw platform::ProgramExit{code};  // should an Exit ever return
}

}  // namespace vp::demo

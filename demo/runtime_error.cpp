#include "demo/runtime_error.h"

namespace vp::demo {

namespace {

const char* ErrorName(int code) {
  switch (code) {
    case platform::kDosFileNotFound:
      return "file not found";
    case platform::kDosPathNotFound:
      return "path not found";
    case platform::kDosAccessDenied:
      return "file access denied";
    case platform::kDosWriteFault:
      return "write fault";
    case platform::kDosReadFault:
      return "read fault";
    case platform::kDosDiskRead:
      return "disk read error";
    case platform::kDosDiskFull:
      return "disk write error";
    case platform::kDosFileNotOpen:
      return "file not open";
    case kHeapOverflowError:
      return "heap overflow";
    default:
      return "input/output error";
  }
}

}  // namespace

std::string RunTimeErrorText(int code) {
  return "Runtime error " + std::to_string(code) + ": " + ErrorName(code) + ".";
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

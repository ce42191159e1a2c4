// The run-time's stop on a fatal error: a one-line report through the screen
// unit's text output, then the program ends with the error number as its exit
// code. Used for an input/output error that nothing catches and for the heap
// running out (error 203).
#pragma once

#include <string>

#include <vendaris/platform/dos.h>
#include <vendaris/platform/screen_unit.h>

namespace vp::demo {

inline constexpr int kHeapOverflowError = 203;

// "Runtime error 30: read fault." for error 30: the words the terminal
// machine also uses for error 203, "Runtime error 203: heap overflow."
std::string RunTimeErrorText(int code);

// Writes the report at the cursor, on a line of its own, and ends the program
// through Dos::Exit(code).
[[noreturn]] void RunTimeError(platform::ScreenUnit& crt, platform::Dos& dos, int code);

}  // namespace vp::demo

// Running a shell command from a test and reading what it printed.
#pragma once

#include <string>
#include <string_view>

namespace vp::testing_support {

struct ShellResult {
  int status = -1;  // the exit status; -1 when the command could not run or was killed
  std::string out;  // standard output and standard error, interleaved
};

// Runs `command` with sh. Its standard input is /dev/null, so nothing in it
// waits for a terminal; standard error goes with standard output.
ShellResult RunShell(const std::string& command);

// `text` as one word for sh, whatever it holds (single quotes, blanks, $).
std::string ShellQuote(std::string_view text);

}  // namespace vp::testing_support

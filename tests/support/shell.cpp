#include "tests/support/shell.h"

#include <stdio.h>
#include <sys/wait.h>

namespace vp::testing_support {

ShellResult RunShell(const std::string& command) {
  ShellResult r;
  // The braces make the redirections hold for the whole command, a list too.
  FILE* p = ::popen(("{ " + command + "\n} </dev/null 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string ShellQuote(std::string_view text) {
  std::string q = "'";
  for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace vp::testing_support

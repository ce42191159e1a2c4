// A program run on a pseudo-terminal of its own, as a user's terminal would
// run it: everything it writes is read and kept, keys are written to it, and
// its end (exit code or signal, resources used) is collected. The fault tests
// and the benchmarks both drive vpdemo through it.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vp::robustness {

// The program built next to the tests (the debug or sanitizer build), or
// the one VP_DEMO names; empty when there is none.
std::filesystem::path FindVpdemo(const std::filesystem::path& build_dir);

class PtySession {
 public:
  struct Options {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::filesystem::path cwd;
    // Set in the child on top of a clean environment (TERM, LANG and PATH
    // are set already).
    std::vector<std::pair<std::string, std::string>> env;
    unsigned short rows = 25;
    unsigned short cols = 80;
  };

  explicit PtySession(const Options& options);
  ~PtySession();  // a child still running is killed
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  // The terminal's settings as the program sees them (read through the master).
  termios Modes() const;

  void Write(std::string_view bytes);

  // Reads for at most timeout_ms; returns the bytes that came.
  size_t ReadFor(int timeout_ms);
  // Reads until no byte came for quiet_ms, or limit_ms passed.
  size_t ReadUntilQuiet(int quiet_ms, int limit_ms);
  // Reads until text stands in the output at or after `from`; false when
  // limit_ms passed first or the program ended.
  bool ReadUntil(std::string_view text, int limit_ms, size_t from = 0);
  // Waits for the first byte; the time it took, or nullopt after limit_ms.
  std::optional<std::chrono::nanoseconds> TimeToFirstByte(int limit_ms);

  // Waits for the end while reading what is still written; the wait status,
  // or nullopt after limit_ms.
  std::optional<int> WaitExit(int limit_ms);
  bool exited() const { return status_.has_value(); }
  // The child's resource use, once it has ended.
  const rusage& usage() const { return usage_; }

  const std::string& output() const { return output_; }
  // True once reading gave end of file (every writer of the terminal gone).
  bool hung_up() const { return hung_up_; }

  // Run time of the child so far, from /proc (nanoseconds on the CPU).
  std::optional<std::chrono::nanoseconds> CpuTime() const;
  // A field of /proc/PID/status in kB (VmHWM, VmRSS, VmSize); nullopt when gone.
  std::optional<long> StatusKb(const char* field) const;

 private:
  // Reads what is there within timeout_ms; -1 at end of file.
  long ReadOnce(int timeout_ms);
  void Reap(bool block);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  bool hung_up_ = false;
  std::optional<int> status_;
  rusage usage_{};
};

// A readable description of a wait status ("exit 0", "signal 15").
std::string DescribeStatus(int status);

}  // namespace vp::robustness
